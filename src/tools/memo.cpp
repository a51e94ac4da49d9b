/*
 * Runs the drawing pad. Strokes, undo, clearing and page changes work on the MemoCanvas, and
 * ShowPage then copies it into m_drawTexture, the texture the pad image displays; until then a
 * change is not visible. The room copy goes the other way, into the texture first and from there
 * into the canvas. start builds both, and without a pad picture neither exists and nothing can be
 * drawn. Each update handles an answered question, then the room copy, then the running stroke.
 */
#include "src/tools/memo.h"

#include <cmath>

#include "engine/anim/anim.h"
#include "engine/core/core.h"
#include "src/frame/tev_touch.h"
#include "src/state/flag_id.h"
#include "src/state/global_data.h"
#include "src/tools/scene_call.h"

namespace {

void Show(const engine::Ref<engine::Node>& node, bool visible) {
  if (engine::Node* n = node.get()) n->setActive(visible);
}

void SetUsable(const engine::Ref<engine::Button>& button, bool usable) {
  if (engine::Button* b = button.get()) b->SetInteractable(usable);
}

// The pixels an image shows, loading its sprite first when its node never woke (a hidden node).
const engine::TexturePtr& TextureOf(engine::Image& image) {
  // A failed load is ignored here; callers have to check for an empty texture.
  if (!image.texture() && !image.sprite.empty()) (void)image.setSprite(image.sprite);
  return image.texture();
}

// Stores the rows one after another: in a texture 4 wide, pixel (1, 2) lands at 1 + 2 * 4 = 9.
MemoPixels PixelsOf(const engine::Texture& texture) {
  MemoPixels out(size_t(texture.width()) * size_t(texture.height()));
  for (int y = 0; y < texture.height(); ++y)
    for (int x = 0; x < texture.width(); ++x)
      out[size_t(x) + size_t(y) * size_t(texture.width())] = texture.getPixel32(x, y);
  return out;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// MemoEvent

void MemoEvent::SetItemObject(Memo* obj) { m_memo = obj ? obj->ref<Memo>() : engine::Ref<Memo>(); }

void MemoEvent::onPointerDown(engine::PointerEventData& e) {
  // The memo starts its stroke first; the base class still gets the event, so its own handling of
  // the press is kept.
  if (Memo* memo = m_memo.get()) memo->OnPointerDown(e.pointerId);
  EventTrigger::onPointerDown(e);
}

// ---------------------------------------------------------------------------------------------
// Start and opening

void Memo::start() {
  if (engine::Label* label = m_alphaText.get()) ParentScene::SetText(*label, "ST_MENU028");
  for (size_t i = 0; i < m_captionText.size() && i < std::size(kCaptionIds); ++i)
    if (engine::Label* label = m_captionText[i].get()) ParentScene::SetText(*label, kCaptionIds[i]);
  SetUsable(m_undoButton, false);
  SetUsable(m_redoButton, false);
  // Until this link is set, MemoEvent passes no presses on to the pad.
  if (MemoEvent* event = m_event.get()) event->SetItemObject(this);
  SelectOff();

  engine::Image* image = m_image.get();
  // Read before setTexture below replaces the picture, because the canvas is built from these
  // pixels.
  const engine::TexturePtr* blank = image ? &TextureOf(*image) : nullptr;
  if (!blank || !*blank) {
    engine::log::error("memo: not texture 2d (the pad image ", image ? image->node().path() : "",
                       " shows no picture); the pad cannot draw");
    return;
  }
  m_imagePos = TevTouch::ChangeGamePos(image->node());
  const int w = (*blank)->width(), h = (*blank)->height();
  m_canvas = std::make_unique<MemoCanvas>(w, h, PixelsOf(**blank));
  if (engine::Image* hint = m_hintImage.get()) {
    const engine::TexturePtr& pixels = TextureOf(*hint);
    if (!pixels || !m_canvas->SetHint(PixelsOf(*pixels)))
      engine::log::warn("memo: the hint picture is missing or not ", w, " x ", h,
                        "; hint strokes paint the pen colour");
  }
  // Needs the canvas, whose pen colour the swatch shows; any earlier it would do nothing.
  PaintSwatch();

  // The pad draws into a texture of its own, so the picture it started from is not written to.
  // Nearest filtering keeps the drawn pixels sharp when the image is scaled.
  m_drawTexture = engine::Texture::create(w, h);
  m_drawTexture->filter = engine::FilterMode::Nearest;
  m_drawTexture->name = "MemoPage";
  m_canvas->LoadInto(*m_drawTexture);
  image->setTexture(m_drawTexture);
}

void Memo::MemoStart(int bgNo) {
  RefreshHistoryButtons();
  // Kept for HintMode, which compares it with kHintRoom whenever a dot or line is drawn.
  m_bgNo = bgNo;
  RefreshPageButtons();
  if (engine::Animator* anim = node().getComponent<engine::Animator>()) anim->SetBool("Start", true);
}

MemoPixels* Memo::GetBuffer(int no) {
  // Null before start has built the canvas, as well as for a page out of range.
  if (!m_canvas || no < 0 || no >= MEMO_MAX) return nullptr;
  return &m_canvas->GetBuffer(no);
}

// Pixels written through GetBuffer need a redraw such as this one to be seen.
void Memo::SetBuffer() { ShowPage(); }

void Memo::onDestroy() {
  m_canvas.reset();
  // The image is detached first, so it does not go on showing a texture the memo has given up.
  if (engine::Image* image = m_image.get()) image->setTexture(nullptr);
  m_drawTexture.reset();
}

// ---------------------------------------------------------------------------------------------
// Buttons and menus

void Memo::Se(void (ParentScene::*play)()) {
  if (ParentScene* scene = m_scene.get()) (scene->*play)();
}

void Memo::SelectOff() {
  Show(m_penSelect, false);
  Show(m_colorSelect, false);
  Show(m_fileSelect, false);
  Show(m_selectBG, false);
}

// SelectOff runs before a menu is shown, so at most one of the three is open. A tap on the button
// of the open menu only closes it.
void Memo::ToggleMenu(const engine::Ref<engine::Node>& menu) {
  engine::Node* n = menu.get();
  if (n && n->activeSelf()) {
    Se(&ParentScene::CancelSePlay);
    SelectOff();
    return;
  }
  Se(&ParentScene::KetteiSePlay);
  SelectOff();
  Show(menu, true);
  Show(m_selectBG, true);
}

void Memo::RequestSave() {
  if (!CallBound(m_scene.get(), "StartMemoSave"))
    engine::log::error("memo: the scene cannot write the memo pages; they stay in memory only");
}

void Memo::OnButtonPush(int no) {
  if (m_renderMemo != 0) return;  // a room copy is being taken
  ParentScene* scene = m_scene.get();
  switch (no) {
    case 0: ToggleMenu(m_penSelect); return;
    case 1: ToggleMenu(m_colorSelect); return;
    case 2:  // clear, after a question
      SelectOff();
      Se(&ParentScene::KetteiSePlay);
      // Without a scene no question can be asked, so the phase stays at waiting.
      if (!scene) return;
      // The phase tells StepDialog what a yes will mean once the window is answered.
      m_phase = MEMO_CLEAR_PHASE;
      scene->StartYNWindow(GlobalData::GetStringData("ST_MENU002"));
      return;
    case 3:  // save
      SelectOff();
      Se(&ParentScene::KetteiSePlay);
      RequestSave();
      return;
    case 4:  // close: the pages are written on the way out
      RequestSave();
      SelectOff();
      Se(&ParentScene::CancelSePlay);
      if (engine::Animator* anim = node().getComponent<engine::Animator>()) anim->SetBool("Start", false);
      return;
    case 5:  // copy the room, after a question
      SelectOff();
      Se(&ParentScene::KetteiSePlay);
      if (!scene) return;
      m_phase = MEMO_RENDER_PHASE;
      scene->StartYNWindow(GlobalData::GetStringData("ST_MENU023"));
      return;
    case 6: ToggleMenu(m_fileSelect); return;
    case 7: OnUndoButton(); return;
    case 8: OnRedoButton(); return;
    default: return;
  }
}

void Memo::OnSelectPen(int no) {
  // PEN_BUTTON_WIDTH is indexed under this same check, so it needs at least as many entries as
  // PEN_WIDTH.
  if (no < 0 || no >= int(PEN_WIDTH.size())) return;
  if (m_canvas) m_canvas->m_setDot = no;
  if (engine::Node* pen = m_penImage.get()) {
    float side = float(PEN_BUTTON_WIDTH[size_t(no)]);
    pen->size = {side, side};
  }
  Se(&ParentScene::KetteiSePlay);
  SelectOff();
}

void Memo::PaintSwatch() {
  if (engine::Image* swatch = m_colorImage.get(); swatch && m_canvas)
    swatch->color = MemoColorOf(m_canvas->m_setColor);
}

void Memo::OnSetColor(int no) {
  if (no < 0 || no >= int(m_colorSelectImage.size())) return;
  engine::Image* swatch = m_colorSelectImage[size_t(no)].get();
  // The pen takes its colour from the swatch image itself, so recolouring a swatch in the scene
  // changes the pen too. A missing swatch keeps the old colour.
  if (swatch && m_canvas) m_canvas->m_setColor = MemoTexelOf(swatch->color);
  PaintSwatch();
  Se(&ParentScene::KetteiSePlay);
  SelectOff();
}

void Memo::RefreshPageButtons() {
  const int current = m_canvas ? m_canvas->BuffNo() : 0;
  // Only the current page's button is disabled. The label counts from 1, so page 0 reads as "1 / "
  // and the number of pages.
  for (size_t i = 0; i < m_fileButton.size(); ++i) SetUsable(m_fileButton[i], int(i) != current);
  if (engine::Label* label = m_pageText.get())
    label->text = std::to_string(current + 1) + " / " + std::to_string(MEMO_MAX);
}

void Memo::RefreshHistoryButtons() {
  SetUsable(m_undoButton, m_canvas && m_canvas->CanUndo());
  SetUsable(m_redoButton, m_canvas && m_canvas->CanRedo());
}

void Memo::OnSaveFileNo(int no) {
  if (!m_canvas || no < 0 || no >= MEMO_MAX) return;
  m_touchFlag = false;  // a stroke never runs onto another page
  // The page is switched before the refreshes below, which all read the canvas's current state.
  m_canvas->SelectPage(no);
  RefreshHistoryButtons();
  RefreshPageButtons();
  ShowPage();
  Se(&ParentScene::KetteiSePlay);
  SelectOff();
}

void Memo::OnUndoButton() { HistoryStep(&MemoCanvas::CanUndo, &MemoCanvas::Undo); }

void Memo::OnRedoButton() { HistoryStep(&MemoCanvas::CanRedo, &MemoCanvas::Redo); }

void Memo::HistoryStep(bool (MemoCanvas::*possible)() const, bool (MemoCanvas::*step)()) {
  // Checked before the sound, so a step that is not possible stays silent.
  if (!m_canvas || !((*m_canvas).*possible)()) return;
  Se(&ParentScene::CursorSePlay);
  ((*m_canvas).*step)();
  ShowPage();
  // Both buttons are refreshed, because a step one way can change what is possible the other way.
  RefreshHistoryButtons();
}

void Memo::OnAlphaChange() {
  Se(&ParentScene::CursorSePlay);
  engine::Image* image = m_image.get();
  if (!image) return;
  // The state is read from the image's alpha: at 0.5 the tap makes it opaque, at 0.9 clear.
  // kOpaqueAlpha must therefore be at least 0.8 and kClearAlpha below it, or the switch would
  // stick.
  const bool opaque = image->color.a < 0.8f;
  image->color.a = opaque ? kOpaqueAlpha : kClearAlpha;
  if (engine::Label* label = m_alphaText.get())
    ParentScene::SetText(*label, opaque ? "ST_MENU029" : "ST_MENU028");
}

void Memo::ShowPage() {
  if (m_canvas && m_drawTexture) m_canvas->LoadInto(*m_drawTexture);
}

// ---------------------------------------------------------------------------------------------
// Strokes

bool Memo::HintMode() const { return m_bgNo == kHintRoom && GlobalData::IsFlag(FLAG_ID_CLEAR); }

engine::Vec2 Memo::TexelOf(int pointerId) {
  engine::Vec2 game = TevTouch::ChangeScreenPos(TevTouch::GetTouchPos(pointerId));
  // Read again for each point, so strokes stay under the finger when the pad has moved since
  // start.
  if (engine::Image* image = m_image.get()) m_imagePos = TevTouch::ChangeGamePos(image->node());
  const int w = m_canvas->Width(), h = m_canvas->Height();
  // The image position maps to the middle of the page: with a page 200 wide, the image at x 50 and
  // the touch at 60.7, the texel is 110. Whole numbers let StepStroke compare texels exactly. The
  // result is not clamped, so a finger beyond the pad gives coordinates outside the page.
  return {std::trunc(game.x - m_imagePos.x + float(w / 2)), std::trunc(game.y - m_imagePos.y + float(h / 2))};
}

void Memo::OnPointerDown(int pointerId) {
  // A second finger, or a mouse button other than the primary one, starts nothing.
  if (!m_canvas || m_touchFlag || pointerId < -1) return;
  // Called once per stroke, before its first dot. StepStroke does not call it, so the segments
  // that follow start no undo step of their own.
  m_canvas->SetNextUndoClass();
  RefreshHistoryButtons();
  m_touchId = pointerId;
  m_touchPos = TexelOf(pointerId);
  // StepStroke draws only after a move, so without this dot a simple tap would leave no mark.
  m_canvas->Dot(int(m_touchPos.x), int(m_touchPos.y), HintMode());
  ShowPage();
  m_touchFlag = true;
}

void Memo::StepStroke() {
  if (!m_touchFlag) return;
  // A lifted pointer ends the stroke at the last texel drawn; its position is not read any more.
  if (!TevTouch::IsTouch(m_touchId)) {
    m_touchFlag = false;
    return;
  }
  engine::Vec2 at = TexelOf(m_touchId);
  if (at == m_touchPos) return;
  // Joins the last texel to the new one, so a fast move leaves no gaps between frames.
  m_canvas->Line(int(m_touchPos.x), int(m_touchPos.y), int(at.x), int(at.y), HintMode());
  ShowPage();
  m_touchPos = at;
}

// ---------------------------------------------------------------------------------------------
// Questions and the room copy

void Memo::StepDialog() {
  if (m_phase == MEMO_WAIT_PHASE) return;
  ParentScene* scene = m_scene.get();
  // A missing scene counts as no (1), so the phase cannot stay stuck on a question nobody can
  // answer.
  const int answer = scene ? scene->GetWindowSelectButton() : 1;
  if (answer < 0) return;  // the question is still open
  const bool yes = answer == 0;
  if (yes && m_canvas) {
    if (m_phase == MEMO_CLEAR_PHASE) {
      m_canvas->Clear();
      ShowPage();
    } else if (m_phase == MEMO_RENDER_PHASE) {
      // Called before the copy is taken, while the canvas still holds the old drawing; the room's
      // pixels arrive in the next update.
      m_canvas->SetNextUndoClass();
      Show(m_renderCamera, true);
      m_renderMemo = 1;
    }
    RefreshHistoryButtons();
  }
  m_phase = MEMO_WAIT_PHASE;
}

void Memo::StepRoomCopy() {
  // The update that reads the yes also moves 1 to 2, as StepDialog runs first. The next update
  // finds 2 and collects the picture, so the camera has had one frame to draw.
  if (m_renderMemo == 1) {
    m_renderMemo = 2;  // the camera draws the room at the end of this frame
    return;
  }
  if (m_renderMemo != 2) return;
  // Reset before the early return below, because OnButtonPush ignores every button while this is
  // not 0.
  m_renderMemo = 0;
  Show(m_renderCamera, false);
  engine::RenderTexture* target = m_renderTexture.get();
  if (!target || !m_canvas || !m_drawTexture) {
    engine::log::warn("memo: no room picture to copy");
    return;
  }
  const engine::TexturePtr& room = target->texture();
  // The texture already holds the page, so whatever the room picture does not cover keeps its
  // drawing when ReadFrom takes the whole texture back. ShowPage is not needed afterwards, as the
  // texture shows the result already.
  m_drawTexture->readPixels(*room, {0, 0, room->width(), room->height()}, 0, kRenderY);
  m_drawTexture->apply();
  m_canvas->ReadFrom(*m_drawTexture);
}

void Memo::update(float) {
  StepDialog();
  StepRoomCopy();
  StepStroke();
}

// No fields are listed, because m_memo is handed over by Memo::start and not set in the scene.
WARDROBE_COMPONENT(MemoEvent, "MemoEvent") { t.base("EventTrigger"); }

// The scene binds by these strings, so a renamed member must keep its string or the scene has to
// change with it. OnPointerDown is not among them, since presses arrive through MemoEvent.
WARDROBE_COMPONENT(Memo, "Memo") {
  t.field("m_image", &Memo::m_image);
  t.field("m_colorImage", &Memo::m_colorImage);
  t.field("m_hintImage", &Memo::m_hintImage);
  t.field("m_event", &Memo::m_event);
  t.field("m_penImage", &Memo::m_penImage);
  t.field("m_penSelect", &Memo::m_penSelect);
  t.field("m_colorSelect", &Memo::m_colorSelect);
  t.field("m_fileSelect", &Memo::m_fileSelect);
  t.field("m_selectBG", &Memo::m_selectBG);
  t.field("m_colorSelectImage", &Memo::m_colorSelectImage);
  t.field("m_scene", &Memo::m_scene);
  t.field("m_renderCamera", &Memo::m_renderCamera);
  t.field("m_renderTexture", &Memo::m_renderTexture);
  t.field("m_undoButton", &Memo::m_undoButton);
  t.field("m_redoButton", &Memo::m_redoButton);
  t.field("m_alphaText", &Memo::m_alphaText);
  t.field("m_fileButton", &Memo::m_fileButton);
  t.field("m_pageText", &Memo::m_pageText);
  t.field("m_captionText", &Memo::m_captionText);
  t.method("MemoStart", &Memo::MemoStart);
  t.method("OnButtonPush", &Memo::OnButtonPush);
  t.method("OnSelectPen", &Memo::OnSelectPen);
  t.method("OnSetColor", &Memo::OnSetColor);
  t.method("OnSaveFileNo", &Memo::OnSaveFileNo);
  t.method("OnUndoButton", &Memo::OnUndoButton);
  t.method("OnRedoButton", &Memo::OnRedoButton);
  t.method("OnAlphaChange", &Memo::OnAlphaChange);
  t.method("SelectOff", &Memo::SelectOff);
}
