# Story 5: the first ending. Tofu leaves through the front door; Mochi stays behind.
@bg 100
@bgm 2
@chara 1 2 -120 80
@chara 2 1 120 80
@chara 3 2 0 40

> Mr Button 2
ja: すばらしい。{頭|あたま}からしっぽのさきまで、この{家|いえ}でいちばんの{着|き}こなしです。
en: Splendid. From head to tail, the best-dressed one in the house.

@se 5
@bg 101
@bganim 2
@bganim wait
> -
ja: とびらのむこうから、パーティーの{音楽|おんがく}と{花|はな}のかおり。
en: Party music and the scent of flowers drift in through the door.

> Tofu 6
ja: モチ、いこう！ いっしょに！
en: Mochi, come on! Let's go together!

> Mochi 4
ja: ……ぼくは、とびらを{通|とお}れないんだ。ぴったりの{服|ふく}が、ぼくにはないから。
en: ...I can't pass the door. There are no clothes that are just right for me.

> Tofu 3
ja: そんな……！
en: But...!

> Mochi 2
ja: いってらっしゃい、トーフ。したてやさんに「おめでとう」って。
en: Go on, Tofu. Tell the tailor "happy birthday" from me.

@alpha 2 0 1500
> Tofu 4
ja: …… モチ。
en: ...Mochi.

> -
ja: トーフは、ひとりで{外|そと}へ{出|で}ました。\nでも、パーティーのあいだじゅう、とびらのほうばかり{見|み}ていました。
en: Tofu went outside alone.\nBut all through the party, Tofu kept looking back at the door.

@bgm 6
> -
ja: ―― {一回目|いっかいめ}のおしまい ――\nもう{一度|いちど}{家|いえ}に{入|はい}ると、なにかがかわっているかも。
en: -- The end of the first visit --\nGo back into the house; something may have changed.
@bgm stop
@fade black-out 1500
