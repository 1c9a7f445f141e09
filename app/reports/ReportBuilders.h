// ReportBuilders: the body of each report kind, written into a page the frame has begun.
#pragma once

#include "app/reports/ReportKind.h"
#include "app/reports/ReportPage.h"
#include "app/reports/Reports.h"

#include <cstdint>
#include <string>
#include <vector>

class Project;
class WebSite;
class SiteFile;
class LinkNode;

void BuildProjectSummary(ReportPage& page, const Project& project);
void BuildWebSiteSummary(ReportPage& page, const std::vector<const WebSite*>& sites);
void BuildFileReport(ReportPage& page, ReportKind kind, const std::vector<const WebSite*>& sites,
                     const ReportOptions& options);
void BuildLinkReport(ReportPage& page, ReportKind kind, const std::vector<const WebSite*>& sites);

// The status cell's content: blank for 0, green OK for 200, else the number in dark red.
std::string StatusHtml(std::int64_t status);
