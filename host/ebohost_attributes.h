// Reading attributes of an instance and writing them for people (a line each,
// aligned) and for programs (JSON): browse, show and info share it.
#pragma once

#include "ebohost_commands.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <string>
#include <vector>

namespace ebohost {

using Json = nlohmann::ordered_json;

// Values of a list attribute read and shown at most.
constexpr int32_t kShownValues = 20;

// One attribute as the driver delivered it.
struct AttributeReading {
    std::string name;
    int32_t status = EBODRIV_OK;  // the driver's answer to IndGetValues
    int32_t type = EBODRIV_DT_UNKNOWN;
    int32_t total = 0;    // values the driver counts (IndCountValues)
    int32_t count = 0;    // values delivered
    bool list = false;    // a relation, or more than one value: shown as a list
    std::vector<std::string> texts;  // each value delivered as text ("" for no value)
    Json values = Json::array();     // each value delivered, null for no value
};

// Adds the first count elements of a delivered record to out (texts and
// values).
void AddElements(const CommandContext &ctx, const ToValueDa &record, int32_t count,
                 bool singlePrecision, AttributeReading &out);

// Reads attribute of id: its first values (at most maxValues, all of them
// when the driver counts none). singlePrecision: the instance's values are
// REAL32, so its doubles that are floats print as floats.
AttributeReading ReadAttribute(CommandContext &ctx, EboDriver d, ToInstExIdDa *id,
                               const std::string &attribute, int32_t maxValues = kShownValues,
                               bool singlePrecision = false);

// "name  TYPE  value" a line each, the columns aligned over all of them; a
// list shows one value a line below its name.
void PrintAttributes(const std::vector<AttributeReading> &attributes, std::FILE *out);
// {"name", "type", "value"} (a list: "values" and "count"; a failure: "status").
Json AttributeJson(const AttributeReading &attribute);

// "key 3  EBOChannel  Drehzahl" of an id the host made.
std::string IdText(const CommandContext &ctx, const ToInstExIdDa *id);
// {"entity", "key", "name"} of an id the host made; null for none.
Json IdJson(const CommandContext &ctx, const ToInstExIdDa *id);

// The first text of a string attribute, as UTF-8; empty when there is none.
std::string TextAttribute(CommandContext &ctx, EboDriver d, ToInstExIdDa *id,
                          const std::string &attribute);

// The measurement's date and time of day (its attributes date and time,
// read) as one ISO 8601 date-time; empty when it has no date.
std::string MeasuredAt(const std::vector<AttributeReading> &attributes);

// Writes a JSON document on stdout, indented, with a line end.
void PrintJson(const Json &document);

}  // namespace ebohost
