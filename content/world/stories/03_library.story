# Story 3: the library (room 34), first entry.
@bg 102
@bgm 4
@chara 1 1 -120 80
@chara 2 1 120 80

> Tofu 3
ja: {本|ほん}が{天井|てんじょう}まである……！
en: The books go all the way up to the ceiling...!

> Mochi 5
ja: はっくしょん！ ここは{図書館|としょかん}。いつもちょっとさむいんだ。
en: Achoo! This is the library. It's always a little chilly.

> Tofu 2
ja: マフラーがあってよかった。モチもいっしょにまく？
en: Good thing I have the scarf. Want to share it, Mochi?

> Mochi 4
ja: ……ううん、だいじょうぶ。ぼく、{自分|じぶん}の{服|ふく}をもってないから、なれっこだよ。
en: ...No, it's all right. I don't have any clothes of my own, so I'm used to it.

> Tofu 5
ja: {自分|じぶん}の{服|ふく}がないの？
en: You don't have any clothes?

> Mochi 2
ja: したてやさんがね、いつかぬってくれるって。…… さあ、つくえとたなをしらべよう！
en: The tailor said she'd sew some for me one day... Come on, let's look at the desk and the shelves!

@se 8 after 400
> -
ja: {王|おう}かんのたなには、{王|おう}かんの{形|かたち}のカギ。どこかで{見|み}た{気|き}がする。
en: The crown shelf has a crown-shaped lock. You feel you've seen that crown before.
@bgm 1
