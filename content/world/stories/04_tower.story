# Story 4: the tower (room 43), first entry. A half-finished outfit foreshadows the second play.
@bg 103
@bgm 5
@mask start
@mask wait
@chara 1 1 -120 80
@chara 2 1 120 80
@mask off

> Tofu 3
ja: ここが{塔|とう}……。ミシンの{音|おと}が{聞|き}こえそう。
en: So this is the tower... You can almost hear a sewing machine.

> Mochi 1
ja: したてやさんは、いちばん{大事|だいじ}な{服|ふく}を、ここでぬったんだって。
en: They say the tailor sewed her most precious clothes up here.

> Tofu 5
ja: {見|み}て、つくえの{上|うえ}に、{小|ちい}さな{服|ふく}が…… {途中|とちゅう}までしかできてない。
en: Look, on the table... a little outfit. It's only half finished.

> Mochi 4
ja: ……クマの{形|かたち}だ。
en: ...It's bear-shaped.

> Tofu 2
ja: モチの{服|ふく}かもしれないね。
en: Maybe it's yours, Mochi.

> Mochi 2
ja: まさか！ さ、さあ、{塔|とう}のタンスをあけよう。トーフのパーティーの{服|ふく}が{先|さき}だよ。
en: No way! C-come on, let's open the tower chest. Your party clothes come first.
@bgm 1
