# Story 2: the garden room (room 27), first entry. The big chest's locks start to count.
@bg 101
@bgm 3
@chara 1 3 -120 80
@chara 2 2 120 80
@bganim 1
@bganim wait

> Tofu 3
ja: わあ……！ {花|はな}がいっぱい！
en: Wow...! So many flowers!

> Mochi 2
ja: ここは{庭|にわ}の{部屋|へや}。したてやさんは、ここの{花|はな}で{布|ぬの}をそめたんだ。
en: This is the garden room. The tailor dyed her cloth with flowers from here.

> Tofu 2
ja: その{服|ふく}、にあってる？
en: Do these clothes suit me?

> Mochi 6
ja: うん、りっぱな{庭師|にわし}さんだよ！
en: Yes, you look like a real gardener!

> Mochi 5
ja: そうだ、{寝室|しんしつ}の{大|おお}きなタンス。あのカギの{絵|え}、この{部屋|へや}のまどやクローゼットににてない？
en: Oh, the big chest in the bedroom. Don't the pictures on its locks look like this room's window and wardrobe?

> Tofu 1
ja: ほんとだ。ここをしらべてから、もう{一度|いちど}ためしてみよう。
en: You're right. Let's look around here, then try again.

@chara 3 1 0 40
> Mr Button 1
ja: {大|おお}きなタンスは、{庭|にわ}の{部屋|へや}を{見|み}た{子|こ}にしか{開|ひら}きません。ダイヤルは、はじめからまわしなおしてくださいね。
en: The big chest opens only for those who have seen the garden room. Turn its dials again from the start.
@off 3
@bgm 1
