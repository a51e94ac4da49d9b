/*
 * Shows one banner by stepping m_phase in update. BannerStart sets phase 1, the next update sends
 * the request, and OnReply turns the answer into a picture download. The arrived picture is put on
 * the image in phase 4, the only phase in which OnClick opens the link. A failure on the way goes
 * through Stop, which logs one line and returns to phase 0.
 */
#include "src/ads/my_banner.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/types.h"
#include "engine/platform/services.h"
#include "src/frame/camera_awake.h"
#include "src/frame/screen.h"
#include "src/state/tev_language.h"

void MyBanner::awake() {
  // References that are already set are kept; only empty ones are looked up here.
  if (!m_http)
    if (auto* http = node().getComponent<TevHttp>()) m_http = http->ref<TevHttp>();
  if (!m_imgObj)
    if (engine::Node* n = node().findChild("MyBannerImage"))
      if (auto* image = n->getComponent<engine::Image>()) m_imgObj = image->ref<engine::Image>();
}

void MyBanner::BannerStart(const std::string& urlId, bool google, bool) {
  HTTP_SERVER_URL = TevHttp::HTTP_SERVER_URL() + kServicePath;
  HTTP_IMG_URL = HTTP_SERVER_URL;
  m_success = false;
  m_urlId = urlId;
  m_google = google;
  m_phase = 1;
}

// m_success and a running download are left alone, so IsSuccess keeps its last value until the
// next BannerStart.
void MyBanner::BannerStop() {
  m_phase = 0;
  if (engine::Image* img = m_imgObj.get()) img->node().setActive(false);
}

void MyBanner::Stop(const std::string& logLine) {
  engine::log::info(logLine);
  BannerStop();
}

void MyBanner::InitPos(float screenWidth, float screenHeight) {
  engine::Image* img = m_imgObj.get();
  if (!img || screenWidth <= 0 || screenHeight <= 0) return;
  engine::Vec2 device = frame::ScreenPixels(&engine());
  if (device.y <= 0) return;
  float r = (device.x / device.y) / (screenWidth / screenHeight);
  float height = CameraAwake::SCREEN_HEIGHT > 0 ? CameraAwake::SCREEN_HEIGHT : screenHeight;
  // A device narrower than the design shows more height. With a 640 x 960 design, a height of 960
  // and a 1080 x 2160 device, r is 0.75 and visible is 1280, so a picture 100 high gets y = 590.
  float visible = r >= 1 ? height : height / r;
  img->node().position.y = (visible - img->node().size.y) * 0.5f;
}

void MyBanner::OnClick() {
  if (m_phase != 4 || m_url.empty()) return;
  if (engine::Status s = engine::platform::openUrl(m_url); !s)
    engine::log::warn("banner: could not open ", m_url, ": ", s.error().message);
}

void MyBanner::update(float) {
  switch (m_phase) {
    case 1: {
      TevHttp* http = m_http.get();
      if (!http) return Stop("Banner Error");
      std::string url = HTTP_SERVER_URL + HTTP_REQUEST + m_urlId + "&LANG=" + TevLanguage::GetLanguageName();
      http->HttpRequest(url, {}, true, false);
      m_phase = 2;
      return;
    }
    case 2:
      if (m_http && m_http->IsEnd()) OnReply();
      return;
    case 3:
    default:
      break;
  }
  // The picture's end is looked at in every phase, so that a late one after a stop only marks
  // itself arrived.
  if (!m_picture || !m_picture->IsEnd()) return;
  // Emptying the member first means each download is handled once.
  std::unique_ptr<PictureDownload> done = std::move(m_picture);
  if (done->IsFailed()) {
    if (m_phase == 3) Stop("Banner Image Error");
    return;
  }
  m_imgFinish = true;
  if (m_phase != 3) return;
  if (engine::Image* img = m_imgObj.get()) {
    img->setTexture(done->Texture());
    img->node().setActive(true);
  }
  m_success = true;
  m_phase = 4;
}

void MyBanner::OnReply() {
  // The caller has checked m_http, so the dereference relies on being reached from phase 2.
  const TevHttp& http = *m_http.get();
  if (http.GetErrorNo() != RESULT_ERROR_NO_NON) return Stop("Banner Result Error:" + http.m_url);
  const nlohmann::json& data = http.GetResultData();
  auto text = [&](const char* key) -> const nlohmann::json* {
    auto it = data.is_object() ? data.find(key) : data.end();
    return data.is_object() && it != data.end() && it->is_string() ? &*it : nullptr;
  };
  const nlohmann::json *banner = text("banner"), *google = text("google"), *url = text("url");
  // Both links must be present as strings, although m_google picks just one of them.
  if (!banner || !google || !url) return Stop("Banner Error");
  m_imgUrl = HTTP_IMG_URL + banner->get<std::string>();
  m_url = (m_google ? google : url)->get<std::string>();
  m_imgFinish = false;
  m_picture = std::make_unique<PictureDownload>();
  m_picture->Start(engine().service<engine::HttpClient>(), m_imgUrl);
  m_phase = 3;
}

WARDROBE_COMPONENT(MyBanner, "MyBanner") {
  t.field("m_http", &MyBanner::m_http);
  t.field("m_imgObj", &MyBanner::m_imgObj);
  t.method("OnClick", &MyBanner::OnClick);
  t.method("BannerStop", &MyBanner::BannerStop);
}
