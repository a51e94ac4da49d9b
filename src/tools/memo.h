// Memo: the game scene's drawing pad. A panel over the room with a square pen in three sizes and
// a choice of colours, ten pages, ten steps of undo and redo, a translucent or opaque pad, a
// clear command and a copy of the current room onto the page. In the second play, opened in
// room 5, the pen uncovers a hidden picture instead of painting where that picture has pixels.
// MemoEvent, on the drawing area, hands the area's pointer-down events to the pad.
//
// The pixels live in a MemoCanvas (memo_canvas.h); this component ties it to the scene: the
// buttons, the menus, the pointer, the yes/no questions, the room camera and the texture that
// shows the page, reloaded once per frame in which the page changed. The pad lives as long as
// the game scene: opening and closing only play its animation (the bool "Start" of the
// Animator on its node). Main thread only.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "engine/core/core.h"
#include "engine/render/camera_component.h"
#include "engine/render/image_component.h"
#include "engine/render/render.h"
#include "engine/text/label.h"
#include "engine/ui/ui.h"
#include "src/frame/parent_scene.h"
#include "src/tools/memo_canvas.h"

class Memo;

// Scene type "MemoEvent": an event trigger whose pointer-down starts a stroke on its pad.
class MemoEvent : public engine::EventTrigger {
 public:
  void SetItemObject(Memo* obj);
  void onPointerDown(engine::PointerEventData& e) override;

 private:
  engine::Ref<Memo> m_memo;
};

enum MEMO_PHASE : int {
  MEMO_WAIT_PHASE = 0,     // idle
  MEMO_CLEAR_PHASE = 1,    // waiting for the answer to the clearing question
  MEMO_RENDER_PHASE = 20,  // waiting for the answer to the room-copy question
};

class Memo : public engine::Component {
 public:
  // Set in the scene.
  engine::Ref<engine::Image> m_image;        // the pad; its colour's alpha is the translucency
  engine::Ref<engine::Image> m_colorImage;   // swatch of the pen colour
  engine::Ref<engine::Image> m_hintImage;    // the hidden hint picture (read at start)
  engine::Ref<MemoEvent> m_event;
  engine::Ref<engine::Node> m_penImage;      // pen-size indicator
  engine::Ref<engine::Node> m_penSelect;
  engine::Ref<engine::Node> m_colorSelect;
  engine::Ref<engine::Node> m_fileSelect;
  engine::Ref<engine::Node> m_selectBG;      // backdrop behind an open menu
  std::vector<engine::Ref<engine::Image>> m_colorSelectImage;  // swatch i is colour i
  engine::Ref<ParentScene> m_scene;          // the game scene (sounds, questions, saving)
  engine::Ref<engine::Node> m_renderCamera;  // renders the room into m_renderTexture
  engine::Ref<engine::RenderTexture> m_renderTexture;
  engine::Ref<engine::Button> m_undoButton;
  engine::Ref<engine::Button> m_redoButton;
  engine::Ref<engine::Label> m_alphaText;
  std::vector<engine::Ref<engine::Button>> m_fileButton;  // one per page
  engine::Ref<engine::Label> m_pageText;                  // "3 / 10"
  std::vector<engine::Ref<engine::Label>> m_captionText;  // the tool buttons, kCaptionIds

  // State.
  int m_renderMemo = 0;  // room copy: 0 none, 1 camera started, 2 read it now
  bool m_touchFlag = false;
  int m_touchId = 0;
  engine::Vec2 m_touchPos;  // last texel of the stroke
  engine::Vec2 m_imagePos;  // game position of the pad
  int m_phase = MEMO_WAIT_PHASE;
  int m_bgNo = 0;

  // Captions of m_captionText: pen, colour, undo, redo, clear, copy, save, pages.
  static constexpr const char* kCaptionIds[] = {"ST_MEMO001", "ST_MEMO002", "ST_MEMO003",
                                                "ST_MEMO004", "ST_MEMO005", "ST_MEMO006",
                                                "ST_MEMO007", "ST_MEMO008"};
  // Texel where the room copy's lower-left corner lands.
  static constexpr int kRenderY = 40;
  // The room whose hidden picture the second play uncovers.
  static constexpr int kHintRoom = 5;
  static constexpr float kOpaqueAlpha = 1.0f;
  static constexpr float kClearAlpha = 169.0f / 255.0f;

  // The game scene: keeps the scene for sounds, questions and "StartMemoSave".
  void SetScene(ParentScene& scene) { m_scene = scene.ref<ParentScene>(); }
  // Opens the pad over room `bgNo`.
  void MemoStart(int bgNo);
  // Page `no`, for the scene to read and fill; null before the pad has started (or without a
  // pad picture).
  MemoPixels* GetBuffer(int no);
  // Shows the current page again after the scene has filled pages.
  void SetBuffer();
  // The drawing core, for the scene and for tests; null before start.
  MemoCanvas* Canvas() { return m_canvas.get(); }
  const engine::TexturePtr& DrawTexture() const { return m_drawTexture; }

  // Bound in the scene.
  void OnButtonPush(int no);
  void OnSelectPen(int no);
  void OnSetColor(int no);
  void OnSaveFileNo(int no);
  void OnUndoButton();
  void OnRedoButton();
  void OnAlphaChange();
  void SelectOff();
  // From MemoEvent.
  void OnPointerDown(int pointerId);

 protected:
  void start() override;
  void update(float dt) override;
  void onDestroy() override;

 private:
  bool HintMode() const;
  engine::Vec2 TexelOf(int pointerId);
  void ShowPage();
  void RefreshHistoryButtons();
  void HistoryStep(bool (MemoCanvas::*possible)() const, bool (MemoCanvas::*step)());
  void RefreshPageButtons();
  void ToggleMenu(const engine::Ref<engine::Node>& menu);
  void PaintSwatch();
  void StepDialog();
  void StepRoomCopy();
  void StepStroke();
  void RequestSave();
  void Se(void (ParentScene::*play)());

  std::unique_ptr<MemoCanvas> m_canvas;
  engine::TexturePtr m_drawTexture;
};
