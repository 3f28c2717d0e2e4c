/*
 * Builds the news page as one string in a single pass: the fixed head, then a rule and a three-row
 * table for each item, then the fixed end. Feed text enters the markup only through EscapeHtml or
 * CleanFeedHtml, so a newly shown field must take one of these routes too. An empty item list
 * gives just the fixed parts, which the news window shows for folders and failed reads.
 */
#include "feeds/feed_page.h"

#include "core/html_conversion.h"
#include "feeds/feed_html.h"

namespace zora {

namespace {

constexpr const char* kHead =
    "<HTML><HEAD><META http-equiv=Content-Type content=\"text/html; charset=utf-8\"><style "
    "type=\"text/css\">table { width:100%; }td { border:0px solid #000; vertical-align:top; overflow:hidden; "
    "}</style></HEAD>";
constexpr const char* kBody = "<BODY bgcolor=\"#FFFFFF\" LINK=\"#1D387A\"  VLINK=\"#1D387A\">";
constexpr const char* kEnd = "</div></div></BODY></HTML>";

} // namespace

std::string BuildFeedPage(const std::vector<FeedItem>& items, int fontSize, const std::string& baseUrl) {
    const std::string size = std::to_string(fontSize);
    std::string page = std::string(kHead) + "\r\n" + kBody + "\r\n";
    for (const FeedItem& item : items) {
        // Made absolute first and escaped last, since resolving needs the plain address and not
        // its HTML entities.
        const std::string link = EscapeHtml(AbsoluteFeedAddress(item.Link, baseUrl));
        const std::string& text = item.Content.empty() ? item.Description : item.Content;
        page += "<hr>\r\n";
        page += "<table style=\"table-layout:fixed\" border=\"0\" bgcolor=\"#FFFFFF\"><tr>\r\n";
        page += "<th align=\"left\"><FONT size=\"" + size + "\" color=\"#1D387A\">" + EscapeHtml(item.Title) +
                "</FONT></th>\r\n";
        page += "</tr><tr>\r\n";
        page += "<td><FONT size=\"" + size + "\">" + CleanFeedHtml(text, baseUrl) + "</FONT></td>\r\n";
        page += "</tr><tr>\r\n";
        page += "<td><a href=\"" + link + "\">" + link + "</a></td>\r\n";
        page += "</tr></table><br>\r\n";
    }
    page += kEnd;
    return page;
}

} // namespace zora
