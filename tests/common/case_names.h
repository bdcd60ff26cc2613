// Names for the cases of a parameterised test taken from their description
// (the case's member what): letters and digits are kept, every other
// character becomes '_', so that a case can be picked with --gtest_filter.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace ebotest {

struct NameFromWhat {
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<Case> &info) const {
        std::string name;
        for (const char *p = info.param.what; *p; ++p) {
            const unsigned char c = static_cast<unsigned char>(*p);
            const bool kept = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
                              (c >= 'A' && c <= 'Z');
            name += kept ? *p : '_';
        }
        return name;
    }
};

}  // namespace ebotest
