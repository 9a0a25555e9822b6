#pragma once

#include <QString>

class QPrinter;
class Report;

// Writes every page of a rendered report into a PDF of the report's page
// size, text kept as text. False when the file cannot be written.
bool writeReportPdf(const Report &report, const QString &path);

// Sends every page to printer (already set up by the print dialog), each page
// drawn at -165, -94 dots from the printable area's corner. False when the
// printer cannot be opened.
bool printReport(const Report &report, QPrinter &printer);
