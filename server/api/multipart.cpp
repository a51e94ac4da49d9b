/*
 * Turns a multipart body held in memory into a Form. multipartBoundary takes the boundary from the
 * content type, and parseMultipart then walks the body from one delimiter to the next. A single
 * position moves forward over the delimiter line, the part's headers and its content, and each
 * part goes to addFile or addField together with the limits. The first error ends the parse, so a
 * caller gets a whole form or none.
 */
#include "server/api/multipart.h"

#include <cctype>

namespace server {
namespace {

// Counts the bytes of one part's header block, without the blank line that ends it.
constexpr size_t kMaxPartHeaders = 2048;

std::string lower(std::string_view s) {
  std::string out(s);
  // The cast to unsigned char is needed because tolower is undefined for negative values, which
  // bytes above 0x7f can be.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The result points into the same bytes as the argument and lives no longer than they do.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Splits `value; a=b; c="d"` into its parameters; names are lower case.
engine::Result<std::vector<std::pair<std::string, std::string>>> headerParams(std::string_view v) {
  std::vector<std::pair<std::string, std::string>> out;
  // The text before the first semicolon is the main value, which callers read themselves; without
  // a semicolon there are no parameters.
  size_t i = v.find(';');
  if (i == std::string_view::npos) return out;
  ++i;
  while (i < v.size()) {
    while (i < v.size() && (v[i] == ' ' || v[i] == '\t' || v[i] == ';')) ++i;
    if (i >= v.size()) break;
    size_t eq = v.find('=', i);
    if (eq == std::string_view::npos) return engine::Error{"bad header parameter"};
    std::string name = lower(trim(v.substr(i, eq - i)));
    i = eq + 1;
    std::string value;
    if (i < v.size() && v[i] == '"') {
      ++i;
      while (i < v.size() && v[i] != '"') {
        // A backslash makes the next character literal, so "a\"b" gives a"b and the inner quote
        // does not end the value.
        if (v[i] == '\\' && i + 1 < v.size()) ++i;
        value += v[i++];
      }
      if (i >= v.size()) return engine::Error{"unterminated quoted parameter"};
      ++i;
    } else {
      size_t end = v.find(';', i);
      if (end == std::string_view::npos) end = v.size();
      value = std::string(trim(v.substr(i, end - i)));
      i = end;
    }
    out.emplace_back(std::move(name), std::move(value));
  }
  return out;
}

}  // namespace

engine::Result<std::string> multipartBoundary(std::string_view contentType) {
  std::string type = lower(trim(contentType.substr(0, contentType.find(';'))));
  if (type != "multipart/form-data") return engine::Error{"not a multipart form"};
  auto params = headerParams(contentType);
  if (!params) return params.error();
  // The first boundary parameter decides; later ones are not looked at.
  for (auto& [name, value] : *params) {
    if (name != "boundary") continue;
    // RFC 2046: 1 to 70 characters.
    if (value.empty() || value.size() > 70) return engine::Error{"bad multipart boundary"};
    for (char c : value) {
      if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7e) {
        return engine::Error{"bad multipart boundary"};
      }
    }
    return value;
  }
  return engine::Error{"multipart form without a boundary"};
}

engine::Result<Form> parseMultipart(std::string_view body, std::string_view boundary,
                                    const FormLimits& limits) {
  // With an empty boundary, each line of content that starts with two dashes would end the part.
  if (boundary.empty()) return engine::Error{"empty boundary"};
  const std::string dash = "--" + std::string(boundary);
  // The CRLF before the dashes belongs to the delimiter, so the content ends before it and gains
  // no stray line break.
  const std::string delimiter = "\r\n" + dash;
  Form form;

  // The first delimiter opens the body, optionally after a preamble that ends in CRLF.
  size_t pos;
  // substr stops at the end of the body, so a body shorter than the delimiter just compares
  // unequal.
  if (body.substr(0, dash.size()) == dash) {
    pos = dash.size();
  } else {
    size_t found = body.find(delimiter);
    if (found == std::string_view::npos) return engine::Error{"no multipart delimiter"};
    pos = found + delimiter.size();
  }

  for (;;) {
    if (body.substr(pos, 2) == "--") return form;  // closing delimiter; the epilogue is ignored
    // Transport padding may follow a delimiter before its CRLF.
    while (pos < body.size() && (body[pos] == ' ' || body[pos] == '\t')) ++pos;
    if (body.substr(pos, 2) != "\r\n") return engine::Error{"bad multipart delimiter line"};
    pos += 2;

    size_t headersEnd = body.find("\r\n\r\n", pos);
    size_t headerLength = headersEnd == std::string_view::npos ? 0 : headersEnd - pos;
    // A part without headers has its blank line at once. The search above would then find the end
    // of some later block, so this case is told apart; such a part is refused below for having no
    // name.
    bool noHeaders = body.substr(pos, 2) == "\r\n";
    if (!noHeaders && (headersEnd == std::string_view::npos || headerLength > kMaxPartHeaders)) {
      return engine::Error{"bad part headers"};
    }
    std::string_view headers = noHeaders ? std::string_view() : body.substr(pos, headerLength);
    pos = noHeaders ? pos + 2 : headersEnd + 4;

    std::string name, filename, contentType;
    bool disposition = false, hasFilename = false;
    size_t h = 0;
    while (h < headers.size()) {
      size_t eol = headers.find("\r\n", h);
      // The last header line has no CRLF, as the block was cut before it; h then moves past the
      // end and the loop stops.
      if (eol == std::string_view::npos) eol = headers.size();
      std::string_view line = headers.substr(h, eol - h);
      h = eol + 2;
      size_t colon = line.find(':');
      if (colon == std::string_view::npos) return engine::Error{"bad part header line"};
      std::string key = lower(trim(line.substr(0, colon)));
      std::string_view value = trim(line.substr(colon + 1));
      if (key == "content-disposition") {
        if (disposition) return engine::Error{"repeated content-disposition"};
        disposition = true;
        if (lower(trim(value.substr(0, value.find(';')))) != "form-data") {
          return engine::Error{"part is not form-data"};
        }
        auto params = headerParams(value);
        if (!params) return params.error();
        for (auto& [k, v] : *params) {
          if (k == "name") name = v;
          // Whether a filename was given is kept apart from its text, because a part with an empty
          // filename is still a file.
          if (k == "filename") filename = v, hasFilename = true;
        }
      } else if (key == "content-type") {
        contentType = std::string(value);
      }
    }
    if (!disposition || name.empty()) return engine::Error{"part without a name"};

    // Empty content has its delimiter right at pos. Each round moves pos past one more delimiter,
    // so the outer loop must end.
    size_t end = body.find(delimiter, pos);
    if (end == std::string_view::npos) return engine::Error{"unterminated part"};
    std::string_view content = body.substr(pos, end - pos);
    pos = end + delimiter.size();

    if (hasFilename) {
      if (filename.size() > limits.maxTextLength || !isValidUtf8(filename)) {
        return engine::Error{"bad file name"};
      }
      // The content is copied out, so the form does not depend on the body afterwards.
      auto added = addFile(form, FormFile{std::move(name), std::move(filename),
                                          std::move(contentType), std::string(content)},
                           limits);
      if (!added) return added.error();
    } else {
      auto added = addField(form, std::move(name), std::string(content), limits);
      if (!added) return added.error();
    }
  }
}

}  // namespace server
