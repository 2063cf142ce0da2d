// A document as JSON, for technicians who script their work: every field,
// with banks naming their site by position in the site list.
#pragma once

#include "document/records.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

nlohmann::ordered_json DocumentToJson(const TBoardData& document);

struct JsonError {
    std::string Path; // e.g. "/banks/2/ptt/pagingCode"
    std::string Rule; // what the value must be
};

// Parses JSON text; a key given twice in one object is an error at its path,
// as is text that is not JSON.
std::optional<nlohmann::json> ParseDocumentJson(std::string_view text, JsonError& error);

// Builds `document` from JSON. What a document cannot hold is an error: on
// the first one `document` is left untouched and the error says where and
// why. What a document holds but the editors would refuse (a document of an
// older program, a file's value they never made) is kept, and `notes` says
// where and which rule it breaks, so that every document that loads exports
// and imports back to the very same document.
std::optional<JsonError> DocumentFromJson(const nlohmann::json& json, TBoardData& document,
                                          std::vector<JsonError>* notes = nullptr);
