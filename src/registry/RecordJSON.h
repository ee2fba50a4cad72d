#pragma once
// Small helpers for the JSON form of records: a list of records as an array.

#include <vector>

#include "base/JSONValue.h"

namespace corvel::RecordJSON {

/// The records in order, each turned into JSON by `toJSON(record)`.
template <class Record, class ToJSON> JSONValue array(const std::vector<Record>& records, ToJSON toJSON) {
    JSONValue::Array elements;
    elements.reserve(records.size());
    for (const auto& record : records)
        elements.push_back(toJSON(record));
    return JSONValue(std::move(elements));
}

/// The records in order, each by its own `toJSON()`.
template <class Record> JSONValue array(const std::vector<Record>& records) {
    return array(records, [](const Record& record) { return record.toJSON(); });
}

} // namespace corvel::RecordJSON
