#pragma once
// The program's texts are code page 936 byte strings; Qt takes UTF-16 strings.
// These two convert at the edge between them (GB18030, a superset of code page 936).
#include <QString>

#include <string>
#include <string_view>

QString fromCp936(std::string_view bytes);
std::string toCp936(QStringView text);
