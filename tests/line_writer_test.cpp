#include <gtest/gtest.h>

#include <string>

#include "untag/line_writer.h"
#include "untag/records.h"

namespace {

std::string
written()
{
    size_t size = 0;
    const unsigned char* data = output_memory(output_file, size);
    return std::string(reinterpret_cast<const char*>(data), size);
}

std::string
write_through(int16_t max, const std::string& text)
{
    reset_run_state();
    run_options.max_line_length = max;
    close_output(output_file);
    open_output_memory(output_file);
    begin_output();
    for (unsigned char ch : text)
        emit_char(ch);
    flush_pending_line();
    flush_output(output_file);
    std::string result = written();
    close_output(output_file);
    return result;
}

TEST(LineWriter, WorkedExample)
{
    EXPECT_EQ(write_through(10, "hello world again"), "hello\r\nworld\r\nagain");
}

}  // namespace
