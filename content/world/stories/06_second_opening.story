# Story 6: the second play begins. Tofu comes back for Mochi; the cards are explained.
@fade black-out 0
@bg 100
@bgm 2
@chara 1 5 -120 80
@fade black-in 1000

> Tofu 5
ja: ただいま…… モチ？ どこ？
en: I'm back... Mochi? Where are you?

> -
ja: {家|いえ}じゅうに、{紙|かみ}の{星|ほし}がかざられている。
en: Paper stars hang all over the house.

@chara 3 1 0 40
> Mr Button 1
ja: おかえりなさい。モチくんは、どこかでねむってしまいました。
en: Welcome back. Mochi has fallen asleep somewhere.

> Mr Button 1
ja: したてやさんは、この{家|いえ}に11まいのカードをかくしました。どれも、モチくんとの{思|おも}い{出|で}の{絵|え}です。
en: The tailor hid eleven cards in this house. Each one is a picture of a memory with Mochi.

> Mr Button 2
ja: 11まいがそろえば、{塔|とう}の{服|ふく}がしあがる、と{聞|き}いています。
en: When all eleven are together, they say, the outfit in the tower will be finished.

> Tofu 2
ja: モチの{服|ふく}だ！ ぜったい、ぜんぶ{見|み}つける！
en: Mochi's outfit! I'll find every single one!
? ja: カギはまたかかってるの？ | en: Are the drawers locked again? -> 10
? ja: すぐにさがす！ | en: I'll start right now! -> 20

@label 10
> Mr Button 1
ja: ええ、{新|あたら}しいカギです。でも、{一回目|いっかいめ}に{見|み}たものも、よく{思|おも}い{出|だ}してください。メモ{帳|ちょう}も、{役|やく}に{立|た}ちますよ。
en: Yes, new locks. But remember what you saw the first time, too. The memo pad will help.
@goto 20

@label 20
> Mr Button 2
ja: カードのかずは、{画面|がめん}の{上|うえ}に{出|で}ます。いってらっしゃい。
en: Your cards are counted at the top of the screen. Off you go.
@off 3
@bgm 1
@fade black-out 300
