// One line of a log stream as the file holds it: what `write` puts between beginLine and
// endLine, without the CR LF that ends it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "base/log_stream.h"
#include "temp_dir.h"

template <class Write>
std::string logLine(Write write) {
    TempDir dir;
    LogStream out;
    EXPECT_TRUE(out.open(dir.file("log").c_str()));
    EXPECT_TRUE(out.beginLine());
    write(out);
    out.endLine();
    out.close();
    const std::string text = dir.read("log");
    if (text.size() < 2) {
        ADD_FAILURE() << "no line end in \"" << text << "\"";
        return text;
    }
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    return text.substr(0, text.size() - 2);
}
