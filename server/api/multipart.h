// multipart/form-data bodies, parsed whole from memory with the same bounds as URL-encoded
// forms. Parts with a filename become files, the others text fields.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/result.h"
#include "server/api/form.h"

namespace server {

// The boundary of a "multipart/form-data; boundary=..." content type; an error for any other.
engine::Result<std::string> multipartBoundary(std::string_view contentType);

engine::Result<Form> parseMultipart(std::string_view body, std::string_view boundary,
                                    const FormLimits& limits = {});

}  // namespace server
