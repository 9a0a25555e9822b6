#pragma once

#include <QString>

class QPrinter;
class Report;

// Writes every page of a report into a PDF of the report's page size, text
// kept as text, laying the report out to its end first. The file is written
// whole or not at all: it takes the place of an earlier file of that name
// only when every page is written; a target that is not a file (a device)
// is written in place. False when the report's layout was cancelled before
// its end or the file cannot be written; *failure then names the file and
// the system's reason of a failed write ("" for any other failure).
bool writeReportPdf(Report &report, const QString &path, QString *failure = nullptr);

// Sends every page to printer (already set up by the print dialog), each page
// drawn at -165, -94 dots from the printable area's corner, laying the report
// out to its end first. False when the layout was cancelled before its end
// (nothing is printed) or the printer cannot be opened.
bool printReport(Report &report, QPrinter &printer);
