// The Supplies page: each supply's level, or that it is unknown.
#include <string>

#include "web_labels.h"
#include "web_page_parts.h"
#include "web_pages.h"

namespace {

// Bar colours by pappl_supply_color_t, as PAPPL draws them ("no colour"
// first, then black, cyan, grey, green, light cyan, light grey, light
// magenta, magenta, orange, violet, yellow).
constexpr const char* kBarColors[] = {"#FFF", "#222", "#0FF", "#777", "#0C0", "#7FF",
                                      "#CCC", "#FCF", "#F0F", "#F70", "#707", "#FF0"};
// Bounds the array that ShowSuppliesPage hands to papplPrinterGetSupplies, so a printer reporting
// more supplies shows only the first 32.
constexpr int kMaxSupplies = 32;

void ShowSupply(pappl_client_t* client, const pappl_supply_t& supply) {
  const std::string strName = HtmlEscaped(supply.description);
  // A level outside 0 to 100, such as -1, counts as unreported and gets a text cell in place of
  // the two bars.
  if (supply.level < 0 || supply.level > 100) {
    // The printer does not say: no bar, which would read as empty.
    papplClientHTMLPrintf(client,
                          "<tr><th>%s</th><td colspan=\"4\" class=\"unknown-level\">%s</td></tr>\n",
                          strName.c_str(), papplClientGetLocString(client, "Unknown"));
    return;
  }
  // A colour value outside the table falls back to index 0, the first entry, rather than reading
  // past kBarColors.
  const int nColor = supply.color >= 0 && supply.color < static_cast<int>(std::size(kBarColors))
                         ? supply.color
                         : 0;
  // Each side's padding is half the level in percent, so the coloured span fills level% of the
  // cell and the transparent one the rest: at level 60, 30% on each side gives 60% and the
  // transparent span's 20% each side gives 40%.
  papplClientHTMLPrintf(
      client,
      "<tr><th>%s</th><td colspan=\"4\"><span class=\"bar\" style=\"background: %s; padding: 0px "
      "%.1f%%;\" title=\"%d%%\"></span><span class=\"bar\" style=\"background: transparent; "
      "padding: 0px %.1f%%;\" title=\"%d%%\"></span> %d%%</td></tr>\n",
      strName.c_str(), kBarColors[nColor], supply.level * 0.5, supply.level,
      50.0 - supply.level * 0.5, supply.level, supply.level);
}

}  // namespace

void ShowSuppliesPage(pappl_client_t* client, pappl_printer_t* printer) {
  pappl_supply_t supplies[kMaxSupplies];
  const int nSupplies = papplPrinterGetSupplies(printer, kMaxSupplies, supplies);
  StartPrinterPage(client, printer, "Supplies", nullptr);
  papplClientHTMLPuts(client,
                      "          <table class=\"meter\" summary=\"Supplies\">\n"
                      "            <thead>\n"
                      "              <tr><th></th><td></td><td></td><td></td><td></td></tr>\n"
                      "            </thead>\n"
                      "            <tbody>\n");
  // The count is checked against kMaxSupplies as well, so the loop stays inside the array whatever
  // count the call returns.
  for (int i = 0; i < nSupplies && i < kMaxSupplies; ++i) ShowSupply(client, supplies[i]);
  papplClientHTMLPuts(client,
                      "            </tbody>\n"
                      "            <tfoot>\n"
                      "              <tr><th></th><td></td><td></td><td></td><td></td></tr>\n"
                      "            </tfoot>\n"
                      "          </table>\n");
  // Only the first supply is checked; a negative level there adds a note under the table.
  if (nSupplies > 0 && supplies[0].level < 0) {
    papplClientHTMLPrintf(
        client, "          <p>%s</p>\n",
        papplClientGetLocString(client, "The printer does not report its ink levels."));
  }
  papplClientHTMLPrinterFooter(client);
}
