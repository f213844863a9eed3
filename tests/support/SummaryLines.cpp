/*
 * Takes a summary line's text from column 15 on and appends following lines that start with 15
 * blanks.
 */
#include "SummaryLines.h"

std::string SummaryLine(const std::string& out, const std::string& label)
{
    const std::string lead = label + ":";
    size_t at = out.rfind("\n" + lead);
    // The search needs a newline before the label, so a label opening the output is tested
    // separately.
    at = at == std::string::npos ? (out.compare(0, lead.size(), lead) == 0 ? 0 : std::string::npos) : at + 1;
    if (at == std::string::npos)
        return std::string();
    size_t end = out.find('\n', at);
    std::string text = out.substr(at + 15, end - at - 15);
    while (end != std::string::npos && out.compare(end + 1, 15, std::string(15, ' ')) == 0) {
        const size_t next = out.find('\n', end + 1);
        text += " " + out.substr(end + 16, next - end - 16);
        end = next;
    }
    return text;
}
