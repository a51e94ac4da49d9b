// MyBanner: the banner for another of the maker's games at the top of the screen, on
// "MyBannerCanvas". The banner service picks a banner for this game's code and the language and
// answers a picture name and two links; the banner downloads the picture, shows it on the child
// "MyBannerImage" and opens the link when tapped. Its request component is the TevHttp on the
// same object. Every failure (no network, a refused or malformed reply, a picture that does not
// decode) stops the banner quietly with one log line: it is an extra, not the player's data.
// Main thread only.
#pragma once

#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/render/image_component.h"
#include "src/frame/banner_slot.h"
#include "src/net/picture_download.h"
#include "src/net/tev_http.h"

class MyBanner : public engine::Component, public BannerSlot {
 public:
  static constexpr const char* HTTP_REQUEST = "?TYPE=myBanner&ID=";
  static constexpr const char* kServicePath = "adv/kestrel/";

  std::string HTTP_SERVER_URL;
  std::string HTTP_IMG_URL;
  engine::Ref<TevHttp> m_http;
  engine::Ref<engine::Image> m_imgObj;
  std::string m_url;
  std::string m_imgUrl;
  std::string m_urlId;
  bool m_google = false;
  bool m_imgFinish = false;
  bool m_success = false;
  int m_phase = 0;  // 0 stopped, 1 to request, 2 waiting for the reply, 3 for the picture, 4 showing

  void BannerStart(const std::string& urlId, bool google, bool debug) override;
  void BannerStop() override;
  bool IsStop() const override { return m_phase == 0; }
  bool IsSuccess() const override { return m_success; }
  void InitPos(float screenWidth, float screenHeight) override;
  // The banner's button handler.
  void OnClick();

 protected:
  void awake() override;
  void update(float dt) override;

 private:
  void OnReply();
  void Stop(const std::string& logLine);

  std::unique_ptr<PictureDownload> m_picture;
};
