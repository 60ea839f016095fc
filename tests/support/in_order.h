// A transcript check shared by the end-to-end tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tollex_test {

// True when the needles occur in the transcript in this order.
inline ::testing::AssertionResult InOrder(const std::string &transcript, const std::vector<std::string> &needles) {
    std::size_t at = 0;
    for (const std::string &n : needles) {
        std::size_t found = transcript.find(n, at);
        if (found == std::string::npos)
            return ::testing::AssertionFailure() << "missing, in order: " << n << "\n" << transcript;
        at = found + n.size();
    }
    return ::testing::AssertionSuccess();
}

}  // namespace tollex_test
