#!/usr/bin/env python3
# Writes content/prefabs/Memo.json, the memo pad's prefab: the page over the room, the tool
# buttons, the pen, colour and page menus, the hidden picture of room 5 and the room camera.
# Node names are the automation contract (MemoDraw, MemoPen, MemoSwatch0, MemoPage0, ...).
# Run it after changing the layout here; the prefab is checked in as it writes it.
import json
import pathlib
L = 5  # the pad's layer, which the room camera leaves out
def node(name, pos, size, comps=None, children=None, active=None):
    n = {"name": name, "layer": L, "position": list(pos), "size": list(size)}
    if active is not None: n["active"] = active
    if comps: n["components"] = comps
    if children: n["children"] = children
    return n
def img(sprite=None, color="#FFFFFF", ray=False, **kw):
    c = {"type": "Image", "color": color, "raycastTarget": ray}
    if sprite: c["sprite"] = sprite
    c.update(kw); return c
def label(text, size, color="#4A3B36", align="Center"):
    return {"type": "Label", "text": text, "fontSize": size, "color": color, "alignment": align, "wrap": False}
def button(method, arg=None, graphic=None):
    b = {"target": "Memo#Memo", "method": method}
    if arg is not None: b["arg"] = arg
    c = {"type": "Button", "onClick": [b]}
    if graphic:  # an unusable button greys out but stays opaque over the game's own buttons
        c["targetGraphic"] = graphic
        c["disabledColor"] = "#CFC6BAFF"
    return c
P = "Memo/Pad/"
tools = [  # name, icon, OnButtonPush number; captions follow Memo::kCaptionIds in this order
    ("MemoPen", "pen", 0), ("MemoColor", "color", 1), ("MemoUndo", "undo", 7), ("MemoRedo", "redo", 8),
    ("MemoClear", "clear", 2), ("MemoCopy", "copy", 5), ("MemoSave", "save", 3), ("MemoPages", "pages", 6)]
xs = [-195, -65, 65, 195]; ys = [-344, -430]
toolNodes = []
for i, (name, icon, no) in enumerate(tools):
    x, y = xs[i % 4], ys[i // 4]
    kids = [node("Icon", (0, 17), (40, 40), [img(f"art/memo/icon_{icon}.png")]),
            node("Text", (0, -18), (118, 26), [label("", 18)])]
    if name in ("MemoPen", "MemoColor"):  # the icon and caption on the left, the choice on the right
        kids[0]["position"] = [-25, 17]
        kids[1]["position"] = [-25, -18]
        kids[1]["size"] = [62, 26]
    if name == "MemoPen":
        kids.insert(1, node("PenSize", (32, 4), (10, 10), [img(color="#4A3B36")]))
    if name == "MemoColor":
        kids.insert(1, node("Current", (35, 4), (34, 34), [img("art/memo/swatch.png", "#4A3B36")]))
    toolNodes.append(node(name, (x, y), (124, 92),
        [img("art/memo/tool_button.png", ray=True), button("OnButtonPush", no, P + name)], kids))
swatches = ["#4A3B36", "#E05A4F", "#4A7FC1", "#F2C94C", "#6BAA5C", "#9B6BC3", "#D98C5F", "#FFFFFF"]
sw = [node(f"MemoSwatch{k}", (-165 + 110 * (k % 4), 45 - 90 * (k // 4)), (72, 72),
           [img("art/memo/swatch.png", c, ray=True), button("OnSetColor", k)]) for k, c in enumerate(swatches)]
pens = [node(f"MemoPenSize{k}", (-150 + 150 * k, 0), (124, 124),
             [img("art/memo/tool_button.png", ray=True), button("OnSelectPen", k)],
             [node("Square", (0, 4), (w, w), [img(color="#4A3B36")])]) for k, w in enumerate([10, 30, 50])]
pages = [node(f"MemoPage{n}", (-180 + 90 * (n % 5), 45 - 90 * (n // 5)), (80, 80),
              [img("art/memo/page_button.png", ray=True), button("OnSaveFileNo", n, P + f"PageSelect/MemoPage{n}")],
              [node("Text", (-4, -6), (60, 40), [label(str(n + 1), 30)])]) for n in range(10)]
def popup(name, kids):
    return node(name, (0, -180), (500, 220), [img("art/memo/popup.png", ray=True)], kids, active=False)
pad = node("Pad", (0, 0), (540, 960), None, [
    node("Block", (0, 0), (2400, 2400), [img(color="#4A3B3633", ray=True)]),
    node("Frame", (0, 60), (520, 720), [img("art/memo/pad_frame.png")]),
    node("MemoDraw", (0, 50), (480, 640), [img("art/memo/paper.png", "#FFFFFFA9", ray=True), {"type": "MemoEvent"}]),
    node("HintPicture", (0, 50), (480, 640), [img("art/memo/hint.png")], active=False),
    node("MemoAlpha", (-150, 442), (220, 60), [img("art/memo/top_pill.png", ray=True), button("OnAlphaChange")],
         [node("Icon", (-76, 3), (36, 36), [img("art/memo/icon_alpha.png")]),
          node("Text", (18, 3), (150, 40), [label("", 22)])]),
    node("PageBar", (90, 442), (130, 60), [img("art/memo/top_pill.png")],
         [node("PageText", (0, 3), (120, 40), [label("1 / 10", 24)])]),
    node("MemoClose", (232, 440), (64, 64), [img("art/title/close_button.png", ray=True), button("OnButtonPush", 4),
                                             # the back key closes the pad as this button does
                                             {"type": "BackAction", "onBack": button("OnButtonPush", 4)["onClick"]}]),
    *toolNodes,
    node("SelectBG", (0, 0), (2400, 2400), [img(color="#4A3B3626", ray=True), button("SelectOff")], active=False),
    popup("PenSelect", pens), popup("ColorSelect", sw), popup("PageSelect", pages),
], active=False)
cam = node("RoomCamera", (0, 70), (480, 600), [{"type": "Camera", "orthographicSize": 300, "depth": -10,
    "clearColor": "#F3E2C7", "targetTexture": "Memo/RoomPicture#RenderTexture", "cullingMask": -1 & ~(1 << L),
    "allScenes": False}], active=False)
rt = node("RoomPicture", (0, 0), (0, 0), [{"type": "RenderTexture", "width": 480, "height": 600, "filter": 0}])
memo = {"type": "Memo",
    "m_image": P + "MemoDraw#Image", "m_colorImage": P + "MemoColor/Current#Image",
    "m_hintImage": P + "HintPicture#Image", "m_event": P + "MemoDraw#MemoEvent",
    "m_penImage": P + "MemoPen/PenSize", "m_penSelect": P + "PenSelect", "m_colorSelect": P + "ColorSelect",
    "m_fileSelect": P + "PageSelect", "m_selectBG": P + "SelectBG",
    "m_colorSelectImage": [P + f"ColorSelect/MemoSwatch{k}#Image" for k in range(len(swatches))],
    "m_renderCamera": "Memo/RoomCamera", "m_renderTexture": "Memo/RoomPicture#RenderTexture",
    "m_undoButton": P + "MemoUndo#Button", "m_redoButton": P + "MemoRedo#Button",
    "m_alphaText": P + "MemoAlpha/Text#Label",
    "m_fileButton": [P + f"PageSelect/MemoPage{n}#Button" for n in range(10)],
    "m_pageText": P + "PageBar/PageText#Label",
    "m_captionText": [P + t[0] + "/Text#Label" for t in tools]}
root = node("Memo", (0, 0), (540, 960), [memo, {"type": "Animator", "controller": "anim/Memo.controller.json"}],
            [pad, cam, rt])
txt = "// The memo pad: the page over the room, its tool buttons, the pen, colour and page menus, the\n// hidden picture of room 5 and the camera that copies the room. Opened and closed by its\n// animation (the bool \"Start\").\n" + json.dumps({"node": root}, indent=1, ensure_ascii=False) + "\n"
(pathlib.Path(__file__).resolve().parents[2] / "content/prefabs/Memo.json").write_text(txt, encoding="utf-8")
