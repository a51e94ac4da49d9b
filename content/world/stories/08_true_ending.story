# Story 8: the true ending. Tofu and Mochi go out together to the tailor's party.
@bg 100
@bgm 2
@chara 1 2 -120 80
@chara 2 2 120 80
@chara 3 2 0 40

> Mr Button 6
ja: おふたりとも、{見事|みごと}な{着|き}こなし。どうぞ、お{通|とお}りください。
en: Both of you, beautifully dressed. Please, go through.

@se 5
@bg 101
@bganim 2
@bganim wait
@off 3
@bg 104
@bgm 7
@chara 4 2 0 20
> The tailor 2
ja: まあ、トーフ、モチ。ふたりそろって、よく{来|き}てくれたわね。
en: Oh, Tofu, Mochi. You came, the two of you together.

> Tofu 6
ja: おたんじょうび、おめでとう！
en: Happy birthday!

> Mochi 6
ja: おめでとう！ …… {服|ふく}、ありがとう。
en: Happy birthday! ...And thank you for my clothes.

> The tailor 1
ja: {服|ふく}はね、「あなたといっしょに{行|い}く{準備|じゅんび}ができたよ」っていう、{小|ちい}さなおてがみなの。
en: Clothes, you know, are a little letter that says: "I'm ready to go with you."

> The tailor 2
ja: だから、この{家|いえ}のとびらは、{服|ふく}を{見|み}ていたのよ。
en: That's why the doors of this house looked at your clothes.

> Tofu 2
ja: じゃあ、わたしたち、もうどこへでもいけるね。
en: Then we can go anywhere now.

> Mochi 2
ja: うん。ふたりなら、どこへでも。
en: Yes. Anywhere, as long as it's the two of us.

> -
ja: ―― おしまい ――\nあそんでくれて、ありがとう。おきがえショップでは、もっとたくさんの{服|ふく}が{待|ま}っています。
en: -- The End --\nThank you for playing. Many more outfits are waiting in the dress-up shop.
@bgm stop
@fade black-out 2000
