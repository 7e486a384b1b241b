#pragma once
// Helpers the fuzz targets share: turning fuzzer bytes into JSON values.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>

#include "common/json.h"

namespace tavrel::fuzz {

// A JSON value of a type the bytes choose, nested at most `depth` deep: the
// shapes a page can send, right and wrong.
inline Json json_value(FuzzedDataProvider& in, int depth = 2) {
    switch (in.ConsumeIntegralInRange(0, depth > 0 ? 7 : 5)) {
        case 0: return nullptr;
        case 1: return in.ConsumeBool();
        case 2: return in.ConsumeIntegral<int64_t>();
        case 3: return in.ConsumeFloatingPoint<double>();
        case 4: return in.ConsumeRandomLengthString(64);
        case 5: {
            const Json parsed = Json::parse(in.ConsumeRandomLengthString(128), nullptr, false);
            return parsed.is_discarded() ? Json() : parsed;
        }
        case 6: {
            Json array = Json::array();
            for (int n = in.ConsumeIntegralInRange(0, 4); n > 0; --n) array.push_back(json_value(in, depth - 1));
            return array;
        }
        default: {
            Json object = Json::object();
            for (int n = in.ConsumeIntegralInRange(0, 4); n > 0; --n)
                object[in.ConsumeRandomLengthString(16)] = json_value(in, depth - 1);
            return object;
        }
    }
}

}  // namespace tavrel::fuzz
