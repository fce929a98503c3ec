#pragma once

#include <QByteArray>

#include <string>

namespace fixed_layout_test {

// "" when every stream of the PDF decodes; else the first failure.
std::string pdfStreamProblem(const QByteArray& pdf);

}  // namespace fixed_layout_test
