#include "server/api/request_log.h"

#include "engine/core/log.h"

namespace server {

std::string escapeLogField(std::string_view field) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(field.size());
  for (char ch : field) {
    auto c = static_cast<unsigned char>(ch);
    if (c > ' ' && c < 0x7f && c != '\\') {
      out += ch;
    } else {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

void logRequest(std::string_view method, std::string_view path, int status,
                const RequestNote& note, std::string_view peer) {
  std::string took = "-";
  if (note.start) {
    auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                        *note.start).count();
    took = engine::log::concat(static_cast<int>(ms * 1000) / 1000.0, "ms");
  }
  engine::log::info(method.empty() ? "-" : escapeLogField(method), " ",
                    path.empty() ? "-" : escapeLogField(path), " ", status, " err=", note.errorNo,
                    note.user.empty() ? "" : " user=", escapeLogField(note.user), " peer=",
                    peer.empty() ? "-" : escapeLogField(peer), " ", took);
}

}  // namespace server
