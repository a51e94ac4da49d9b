// PictureDownload: one picture fetched by a plain GET (campaign banners, the self-promotion
// banner) and decoded into a texture. The address gets "?t=" and the local time's binary form,
// as the maker's picture server expects, even when it already holds a query. Completes on the
// main thread in a later frame; an HTTP error, a transport failure or bytes that do not decode
// as a picture end it as failed with a reason. Dropping the object cancels the request.
#pragma once

#include <memory>
#include <string>

#include "engine/net/http.h"
#include "engine/render/render.h"

class PictureDownload {
 public:
  PictureDownload() = default;
  ~PictureDownload();
  PictureDownload(const PictureDownload&) = delete;
  PictureDownload& operator=(const PictureDownload&) = delete;

  // Starts the download; false (and failed at once) without an HTTP service.
  bool Start(engine::HttpClient* http, const std::string& url);
  bool IsEnd() const { return m_end; }
  bool IsFailed() const { return m_failed; }
  const std::string& Error() const { return m_error; }
  const engine::TexturePtr& Texture() const { return m_texture; }
  const std::string& Url() const { return m_url; }

 private:
  engine::HttpClient* m_http = nullptr;
  engine::HttpHandle m_reply;
  std::string m_url;
  engine::TexturePtr m_texture;
  std::string m_error;
  bool m_end = false;
  bool m_failed = false;
};
