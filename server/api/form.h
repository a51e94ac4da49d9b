// A request's form: text fields and file fields, from a URL-encoded or a multipart body.
// Parsing is bounded (field count, name and value sizes) and refuses anything ambiguous or
// malformed: a repeated name, a bad escape, text that is not UTF-8 or holds a NUL.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/result.h"

namespace server {

struct FormLimits {
  size_t maxFields = 32;
  size_t maxNameLength = 64;
  size_t maxTextLength = 4096;
  size_t maxFileLength = 1 << 20;
};

struct FormFile {
  std::string name;
  std::string filename;
  std::string contentType;
  std::string bytes;
};

struct Form {
  std::vector<std::pair<std::string, std::string>> fields;
  std::vector<FormFile> files;

  const std::string* text(std::string_view name) const;
  const FormFile* file(std::string_view name) const;
};

// "a=1&b=x%20y"; "+" is a space. An empty body is an empty form.
engine::Result<Form> parseUrlEncoded(std::string_view body, const FormLimits& limits = {});

// Shared checks used by both parsers.
bool isValidUtf8(std::string_view s);
engine::Status addField(Form& form, std::string name, std::string value, const FormLimits& limits);
engine::Status addFile(Form& form, FormFile file, const FormLimits& limits);

}  // namespace server
