# Story 7: the eleventh card. The cards join into Mochi's outfit; Mochi wakes up dressed.
@bg 103
@bgm 2
@chara 1 3 -120 80

> -
ja: 11まいのカードが、ふわりとうかんで、ひとつにならんだ。
en: The eleven cards float up and line up side by side.

> Tofu 3
ja: {絵|え}がつながってる……！ したてやさんと、わたしと、モチ。
en: The pictures join up...! The tailor, me, and Mochi.

@se 12
@mask start
@mask wait
@chara 2 1 120 80
@alpha 2 0 0
@alpha 2 255 1500
@mask off
> -
ja: カードのうらの{線|せん}が{糸|いと}になって、{塔|とう}の{小|ちい}さな{服|ふく}をぬいあげていく。
en: The lines on the backs of the cards turn into thread and finish the little outfit in the tower.

> Mochi 3
ja: ……トーフ？ ぼく、ネクタイしてる……！
en: ...Tofu? I'm wearing a tie...!

> Tofu 6
ja: モチの{服|ふく}だよ！ いちばんにあってる！
en: It's your very own outfit! It suits you best of all!

> Mochi 4
ja: このカード、ぜんぶぼくたちの{毎日|まいにち}だ。したてやさん、ずっとおぼえててくれたんだね。
en: These cards are all our days together. The tailor remembered every one.

> Mochi 2
ja: いこう、トーフ。こんどは、ふたりで{外|そと}へ。
en: Let's go, Tofu. This time, we go outside together.

> -
ja: あとは、げんかんのとびらへ。
en: All that's left is the front door.

@review
@bgm 1
