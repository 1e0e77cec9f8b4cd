#pragma once
#include <string>

#include "GreyImage.h"

// A printable page from a page's print data and its job parameters: the label is drawn at the
// printer's dots per millimetre, turned clockwise by the orientation, its margins painted white
// and the crop cut away (README.md, "Job parameters").
class PageRenderer {
public:
    // Throws ImageError: BadJobParameters for job parameters it cannot apply, and what
    // LabelRenderer throws for the print data.
    static GreyImage render(const std::string& printData, const std::string& jobParameters);
};
