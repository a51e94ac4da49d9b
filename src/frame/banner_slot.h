// BannerSlot: what the scene base asks of the self-promotion banner on "MyBannerCanvas". The
// banner itself lives in the advertising subsystem, above this one; the scene base reaches it
// through this interface only.
#pragma once

#include <string>

class BannerSlot {
 public:
  virtual ~BannerSlot() = default;
  // Asks the banner service for a banner for game `urlId`; `google` takes the app market link.
  virtual void BannerStart(const std::string& urlId, bool google, bool debug) = 0;
  // Stops and hides the banner (a picture still on its way only marks itself arrived).
  virtual void BannerStop() = 0;
  virtual bool IsStop() const = 0;
  virtual bool IsSuccess() const = 0;
  // Places the banner at the top of the visible area for a design of that size.
  virtual void InitPos(float screenWidth, float screenHeight) = 0;
};
