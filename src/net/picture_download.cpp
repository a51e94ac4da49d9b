/*
 * Fetches a picture over HTTP and turns the reply into a texture. Start sends the request and
 * returns at once; the reply callback later fills in the texture or the error, and callers poll
 * the getters.
 */
#include "src/net/picture_download.h"

#include <chrono>

#include "src/net/tev_http.h"

PictureDownload::~PictureDownload() {
  // The reply callback captures this, so a request still running must not outlive the object.
  if (m_http && m_reply && !m_reply->done) m_http->cancel(m_reply);
}

bool PictureDownload::Start(engine::HttpClient* http, const std::string& url) {
  m_url = url + "?t=" + std::to_string(TevHttp::TimeBinary(std::chrono::system_clock::now()));
  m_end = false;
  m_failed = false;
  m_texture.reset();
  if (!http) {
    m_end = m_failed = true;
    m_error = "no HTTP service";
    return false;
  }
  m_http = http;
  engine::HttpRequest request;
  request.url = m_url;
  request.maxBodyBytes = size_t{8} << 20;
  m_reply = http->send(std::move(request));
  m_reply->onDone = [this](engine::HttpReply& reply) {
    m_end = true;
    if (!reply.ok()) {
      m_failed = true;
      m_error = reply.error;
      return;
    }
    auto bitmap = engine::decodePng(reply.body, m_url);
    if (!bitmap) {
      m_failed = true;
      m_error = bitmap.error().message;
      return;
    }
    m_texture = engine::Texture::fromBitmap(std::move(bitmap).value());
    m_texture->name = m_url;
  };
  return true;
}
