#pragma once
#include <string>

// A paragraph of words, 3240 characters: about 1674 dots wide per dot of em in DejaVu Sans, so
// wider than 2^31 / 1024 dots from an em of about 1253 on. Copies of it joined by spaces make one
// longer paragraph.
inline std::string paragraph(int copies = 1) {
    const std::string words =
        "Lorem Ipsum Dolor Sit Amet, Consectetur Adipiscing Elit, Sed Do Eiusmod Tempor Incididunt Ut Labore Et "
        "Dolore Magna Aliqua. ";
    std::string text;
    while (text.size() < 3240) text += words;
    text.resize(3240);
    std::string out;
    for (int i = 0; i < copies; ++i) out += (i ? " " : "") + text;
    return out;
}

// A word of base64 that many characters long: no place to break a line but between characters.
inline std::string longWord(size_t length) {
    const std::string unit = "QUJDRGVmZ2hpamtsbW5vcHFyc3R1dnd4eXo0MjQy";
    std::string text;
    while (text.size() < length) text += unit;
    return text.substr(0, length);
}
