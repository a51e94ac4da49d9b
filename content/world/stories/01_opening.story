# Story 1: the opening. Tofu wakes up in the hall; Mochi and Mr Button explain the house.
@fade black-out 0
@bg 100
@bgm 2
@chara 2 2 120 80
@fade black-in 1000

> Mochi 2
ja: トーフ、おきて！ {朝|あさ}だよ！
en: Tofu, wake up! It's morning!

@chara 1 1 -120 80
> Tofu 1
ja: ふぁ…… おはよう、モチ。
en: Mmm... good morning, Mochi.

> Mochi 6
ja: きょうは、したてやさんのおたんじょうび。お{庭|にわ}でパーティーがあるんだよ！
en: Today is the tailor's birthday. There's a party out in the garden!

> Tofu 3
ja: たいへん！ じゃあ、いちばんすてきな{服|ふく}をきなくちゃ。
en: Oh no! Then I need to wear my very best clothes.

> Mochi 5
ja: でもね…… {服|ふく}はぜんぶ、ひきだしの{中|なか}。カギがかかってるの。
en: But... all the clothes are in the drawers. And the drawers are locked.

@se 5
@chara 3 1 0 40
> Mr Button 1
ja: おはようございます。この{家|いえ}のとびらの{番|ばん}をしている、ボタンです。
en: Good morning. I am Button. I keep the doors of this house.

> Mr Button 2
ja: したてやさんは、{部屋|へや}ごとに{服|ふく}をぬいました。その{部屋|へや}にぴったりの{服|ふく}を{着|き}た{子|こ}だけが、とびらを{通|とお}れるのです。
en: The tailor sewed clothes for every room. Only those dressed just right for a room may pass its door.

> Tofu 5
ja: ぴったりの{服|ふく}……？ どうやって{見|み}つけるの？
en: Just right...? How do I find them?

> Mr Button 1
ja: カギのこたえは、かならずこの{家|いえ}のどこかに。よく{見|み}て、メモをとって。
en: The answer to every lock is somewhere in this house. Look closely, and take notes.

> Mochi 2
ja: ぼくもてつだうよ。この{家|いえ}のことなら、まかせて！
en: I'll help you. I know this house better than anyone!

> Tofu 2
ja: ありがとう、モチ。
en: Thank you, Mochi.
? ja: よし、さがしにいこう！ | en: Right, let's go and look! -> 10
? ja: パーティー、まにあうかな…… | en: Will we make it to the party...? -> 20

@label 20
> Mochi 6
ja: だいじょうぶ。パーティーは、ふたりがそろうまで{始|はじ}まらないよ。
en: Don't worry. The party won't start until we're both there.
@goto 10

@label 10
> Mr Button 2
ja: では、まずは{寝室|しんしつ}の{小|ちい}さなタンスから。いってらっしゃい。
en: Then begin with the small chest in the bedroom. Off you go.

@off 3
@bgm stop
@fade black-out 500
