/*
 * Decodes a URL-encoded body into a Form and holds the checks a field or file must pass to join
 * one. parseUrlEncoded cuts the body at "&" and "=", unescapes both halves and hands them to
 * addField. The add functions append only after their checks pass, so a refused entry leaves the
 * form as it was. Fields and files share one count and one set of names. The first error ends the
 * parse, and the form built so far is dropped.
 */
#include "server/api/form.h"

namespace server {
namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The cap counts decoded bytes, not raw ones: "%41%42" uses two.
engine::Result<std::string> unescape(std::string_view s, size_t cap) {
  std::string out;
  out.reserve(std::min(s.size(), cap));
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '+') {
      c = ' ';
    } else if (c == '%') {
      if (i + 2 >= s.size()) return engine::Error{"truncated escape"};
      int hi = hexValue(s[i + 1]), lo = hexValue(s[i + 2]);
      if (hi < 0 || lo < 0) return engine::Error{"bad escape"};
      c = static_cast<char>(hi * 16 + lo);
      i += 2;
    }
    // Tested before appending, so a result of exactly `cap` bytes passes and one more is refused.
    if (out.size() >= cap) return engine::Error{"field too long"};
    out += c;
  }
  return out;
}

}  // namespace

// The pointer leads into `fields`, so adding another field may invalidate it.
const std::string* Form::text(std::string_view name) const {
  for (const auto& [n, v] : fields) {
    if (n == name) return &v;
  }
  return nullptr;
}

const FormFile* Form::file(std::string_view name) const {
  for (const FormFile& f : files) {
    if (f.name == name) return &f;
  }
  return nullptr;
}

// The lead byte tells how many continuation bytes follow, and each of those adds six bits to the
// code point. C3 A9 gives (3 << 6) | 0x29 = 0xE9.
bool isValidUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t extra;
    uint32_t cp;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1, cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2, cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3, cp = c & 0x07;
    } else {
      return false;
    }
    // The last continuation byte sits at i + extra, so this refuses a sequence cut off by the end
    // of the text before the loop reads past it.
    if (i + extra >= s.size()) return false;
    for (size_t k = 1; k <= extra; ++k) {
      unsigned char cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    static constexpr uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    // C0 80 decodes to 0, below the two-byte minimum of 0x80; ED A0 80 decodes to 0xD800, a
    // surrogate.
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

engine::Status addField(Form& form, std::string name, std::string value, const FormLimits& limits) {
  if (name.empty() || name.size() > limits.maxNameLength) return engine::Error{"bad field name"};
  if (value.size() > limits.maxTextLength) return engine::Error{"field too long"};
  if (form.fields.size() + form.files.size() >= limits.maxFields) {
    return engine::Error{"too many fields"};
  }
  for (std::string_view s : {std::string_view(name), std::string_view(value)}) {
    // NUL is valid UTF-8, so it needs its own search.
    if (s.find('\0') != std::string_view::npos || !isValidUtf8(s)) {
      return engine::Error{"field is not UTF-8 text"};
    }
  }
  if (form.text(name) || form.file(name)) return engine::Error{"repeated field " + name};
  form.fields.emplace_back(std::move(name), std::move(value));
  return engine::Status::success();
}

// The contents are limited in length only, since a file may hold any bytes; the name follows the
// same rules as a text field's.
engine::Status addFile(Form& form, FormFile file, const FormLimits& limits) {
  if (file.name.empty() || file.name.size() > limits.maxNameLength || !isValidUtf8(file.name) ||
      file.name.find('\0') != std::string::npos) {
    return engine::Error{"bad field name"};
  }
  if (file.bytes.size() > limits.maxFileLength) return engine::Error{"file too long"};
  if (form.fields.size() + form.files.size() >= limits.maxFields) {
    return engine::Error{"too many fields"};
  }
  if (form.text(file.name) || form.file(file.name)) return engine::Error{"repeated field"};
  form.files.push_back(std::move(file));
  return engine::Status::success();
}

engine::Result<Form> parseUrlEncoded(std::string_view body, const FormLimits& limits) {
  Form form;
  size_t start = 0;
  // `<=` lets an empty body, or the empty piece after a trailing "&", make one last pass that
  // leaves through the break.
  while (start <= body.size()) {
    size_t end = body.find('&', start);
    if (end == std::string_view::npos) end = body.size();
    std::string_view pair = body.substr(start, end - start);
    start = end + 1;
    if (pair.empty()) {
      if (end == body.size()) break;
      continue;  // "a=1&&b=2" and a trailing "&" are harmless
    }
    size_t eq = pair.find('=');
    // Without "=", `eq` is npos and the whole pair becomes the name, with an empty value. Only the
    // first "=" splits: "a=b=c" is "a" with "b=c".
    std::string_view rawName = pair.substr(0, eq);
    std::string_view rawValue = eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1);
    auto name = unescape(rawName, limits.maxNameLength);
    if (!name) return name.error();
    auto value = unescape(rawValue, limits.maxTextLength);
    if (!value) return value.error();
    // Names are compared after unescaping, so "a=1&%61=2" is refused as a repeat.
    auto added = addField(form, std::move(*name), std::move(*value), limits);
    if (!added) return added.error();
    if (end == body.size()) break;
  }
  return form;
}

}  // namespace server
