// multipart/form-data bodies: the first input line is the Content-Type, the rest the body.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "server/api/multipart.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  size_t eol = in.find('\n');
  if (eol == std::string_view::npos) return 0;
  auto boundary = server::multipartBoundary(in.substr(0, eol));
  if (!boundary) return 0;
  std::string_view body = in.substr(eol + 1);
  auto form = server::parseMultipart(body, *boundary);
  if (!form) return 0;
  server::FormLimits limits;
  // Fields and files share one limit.
  if (form->fields.size() + form->files.size() > limits.maxFields) std::abort();
  size_t total = 0;
  for (const auto& f : form->files) total += f.bytes.size();
  for (const auto& [name, value] : form->fields) total += value.size();
  // Values are pieces of the body, so together they can't be longer than it.
  if (total > body.size()) std::abort();
  for (const auto& f : form->files) {
    // The lookup must return this very element, compared by address. Two files under one name
    // would fail, so a parsed form must hold each file name once.
    if (f.bytes.size() > limits.maxFileLength || form->file(f.name) != &f) std::abort();
  }
  return 0;
}
