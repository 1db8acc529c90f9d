/*
 * Renders inventory trees as self-contained HTML pages, one for a single tree and one for a table
 * of machines. Both pages are strings built in document order: the fixed head, a header with title
 * and search field, the content, then the script. Text from the data passes through the escaping
 * helper on its way into the markup. The style and script find their elements by the ids and class
 * names the functions here write, so a name changed in one place must be changed in all.
 */
#include "host/info/html_report.h"

#include <utility>

#include "frame/version.h"
#include "host/info/inventory.h"

namespace {

// Nothing is fetched: inline styles and script only, no images but data: ones.
const char kHead[] =
    "<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n<meta charset=\"utf-8\">\n"
    "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
    "style-src 'unsafe-inline'; script-src 'unsafe-inline'; img-src data:\">\n"
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
    "<meta name=\"generator\" content=\"tavilon-info " TAVILON_VERSION_TEXT "\">\n";

// The hidden rule needs its !important: rows are laid out with display:flex, which would otherwise
// win over the browser's own rule for hidden elements and keep filtered rows on screen. The
// summary rows go back to list-item because a flex summary loses its open/close marker. In print
// the search field and the count disappear and the header stops sticking to the top.
const char kStyle[] = R"css(<style>
:root{color-scheme:light;--line:#d6dae0;--muted:#5f6b7a;--hit:#fff3b0;--miss:#9a3412}
*{box-sizing:border-box}
body{margin:0;font:14px/1.45 system-ui,"Noto Sans CJK JP","Hiragino Sans",Meiryo,sans-serif;color:#1f2933;background:#fff}
header{position:sticky;top:0;z-index:1;display:flex;gap:12px;align-items:center;flex-wrap:wrap;padding:10px 16px;background:#f4f6f8;border-bottom:1px solid var(--line)}
header h1{font-size:16px;margin:0;font-weight:600}
header input{flex:1 1 240px;max-width:420px;padding:5px 8px;font:inherit;border:1px solid #aab3bf;border-radius:4px}
#count{color:var(--muted)}
main{padding:8px 16px 24px}
.item{margin:0}
.row{display:flex;gap:10px;align-items:baseline;padding:2px 4px;border-bottom:1px solid #eef0f3}
summary.row{cursor:pointer;list-style-position:outside}
details>summary.row{display:list-item}
details>summary.row>span,details>summary.row>code{margin-right:10px}
.kids{margin-left:18px;border-left:1px solid var(--line);padding-left:8px}
.name{font-weight:600;min-width:12em}
.key{font:12px ui-monospace,Menlo,Consolas,monospace;color:var(--muted)}
.value{user-select:text;cursor:text;white-space:pre-wrap;word-break:break-word}
.norm{font:12px ui-monospace,Menlo,Consolas,monospace;color:var(--muted)}
.missing{color:var(--miss);font-style:italic}
.hit{background:var(--hit)}
[hidden]{display:none!important}
table{border-collapse:collapse;width:100%}
th,td{border:1px solid var(--line);padding:3px 6px;text-align:left;vertical-align:top}
th{background:#f4f6f8;cursor:pointer;user-select:none;white-space:nowrap}
th[aria-sort=ascending]::after{content:" \25B2"}
th[aria-sort=descending]::after{content:" \25BC"}
tbody.machine>tr.summary{cursor:pointer}
tbody.machine>tr.summary:hover{background:#f7f9fb}
tr.report>td{background:#fbfcfd;padding:6px 10px}
@media print{
header{position:static;background:none;border:0;padding:0 0 8px}
header input,#count{display:none}
main{padding:0}
.row{border-bottom:1px solid #ccc;break-inside:avoid}
.hit{background:none}
summary.row{list-style:none}
body{font-size:10pt}
}
</style>
)css";

// The filter: the search field's text (or #q=TEXT in the address) keeps the items whose
// name, key or value holds it, with their parents; the fleet page keeps the machines whose
// cells hold it, and its headers sort the rows.
const char kScript[] = R"js(<script>
(function () {
  "use strict";
  var input = document.getElementById("q");
  var count = document.getElementById("count");
  function rowOf(el) { return el.tagName === "DETAILS" ? el.firstElementChild : el; }
  function filterItems(scope, q) {
    var items = Array.prototype.slice.call(scope.querySelectorAll(".item"));
    var keep = new Set();
    var hits = 0;
    // Children follow their parent in document order: walking backwards meets an item's
    // children before the item.
    for (var i = items.length - 1; i >= 0; i--) {
      var el = items[i];
      // Each of the name, the key and the value on its own: a text across two never hits.
      var hit = q !== "" && Array.prototype.some.call(rowOf(el).children, function (part) {
        return part.textContent.toLowerCase().indexOf(q) >= 0;
      });
      var visible = q === "" || hit || keep.has(el);
      el.hidden = !visible;
      rowOf(el).classList.toggle("hit", hit);
      if (hit) hits++;
      if (visible && el.parentElement) {
        var parent = el.parentElement.closest(".item");
        if (parent) keep.add(parent);
      }
      if (q !== "" && el.tagName === "DETAILS" && keep.has(el)) el.open = true;
    }
    return hits;
  }
  function filterMachines(q) {
    var shown = 0;
    document.querySelectorAll("tbody.machine").forEach(function (body) {
      var visible = q === "" || Array.prototype.some.call(body.rows[0].cells, function (cell) {
        return cell.textContent.toLowerCase().indexOf(q) >= 0;
      });
      body.hidden = !visible;
      if (visible) shown++;
    });
    return shown;
  }
  var fleet = document.getElementById("fleet");
  function apply() {
    var q = input.value.trim().toLowerCase();
    if (fleet) {
      var shown = filterMachines(q);
      count.textContent = shown + " of " + fleet.tBodies.length + " machines";
    } else {
      var hits = filterItems(document.getElementById("tree"), q);
      count.textContent = q === "" ? "" : hits + (hits === 1 ? " item" : " items");
    }
  }
  function fromAddress() {
    var m = /^#q=(.*)$/.exec(location.hash);
    if (m) {
      var text = m[1].replace(/\+/g, " ");
      try { text = decodeURIComponent(text); } catch (e) { /* kept as it is */ }
      input.value = text;
    }
    apply();
  }
  input.addEventListener("input", function () {
    try {
      history.replaceState(null, "", input.value ? "#q=" + encodeURIComponent(input.value)
                                                 : location.pathname + location.search);
    } catch (e) { /* an address that cannot change keeps its old fragment */ }
    apply();
  });
  window.addEventListener("hashchange", fromAddress);
  window.addEventListener("beforeprint", function () {
    document.querySelectorAll("details").forEach(function (d) { d.open = true; });
  });
  // A value in a section's heading is selected, not a click that closes the section.
  document.addEventListener("click", function (e) {
    if (e.target.closest && e.target.closest("summary .value")) e.preventDefault();
  });
  if (fleet) {
    var order = { column: -1, up: true };
    var heads = fleet.tHead.rows[0].cells;
    Array.prototype.forEach.call(heads, function (th, column) {
      th.addEventListener("click", function () {
        order.up = order.column === column ? !order.up : true;
        order.column = column;
        Array.prototype.forEach.call(heads, function (h) { h.removeAttribute("aria-sort"); });
        th.setAttribute("aria-sort", order.up ? "ascending" : "descending");
        var bodies = Array.prototype.slice.call(fleet.tBodies);
        var collator = new Intl.Collator(undefined, { numeric: true, sensitivity: "base" });
        bodies.sort(function (a, b) {
          var c = collator.compare(a.rows[0].cells[column].textContent,
                                   b.rows[0].cells[column].textContent);
          return order.up ? c : -c;
        });
        bodies.forEach(function (b) { fleet.appendChild(b); });
      });
    });
    fleet.addEventListener("click", function (e) {
      var row = e.target.closest("tr.summary");
      if (!row || (window.getSelection && String(window.getSelection()) !== "")) return;
      var report = row.nextElementSibling;
      if (!report.dataset.filled) {
        var template = document.getElementById(report.dataset.tree);
        report.cells[0].appendChild(template.content.cloneNode(true));
        report.dataset.filled = "1";
      }
      report.hidden = !report.hidden;
    });
  }
  fromAddress();
})();
</script>
)js";

// Covers both kinds of quote, so the result fits in attribute values as well as in element text.
// Going byte by byte does no harm to UTF-8, since the bytes of a multi-byte character are all
// above 7F and match none of the cases. Each input byte is looked at once, so the ampersands this
// adds are not escaped again.
void AppendEscaped(std::string& out, const std::string& utf8) {
  for (char c : utf8) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
}

// <TAG class="CLASS">TEXT</TAG>, the text escaped.
void AppendElement(std::string& out, const char* tag, const char* cls, const std::string& text) {
  // The tag and the class go in unescaped, so callers must pass fixed names and never text from
  // the data.
  out += std::string("<") + tag + " class=\"" + cls + "\">";
  AppendEscaped(out, text);
  out += std::string("</") + tag + ">";
}

// An item's row: name, key, value (or the missing mark) and the standard form.
void AppendRow(std::string& out, const nlohmann::json& item) {
  // The name is written even when it is empty, while the key and the standard form are left out
  // then. The script searches each of these elements on its own.
  AppendElement(out, "span", "name", ItemText(item, "name"));
  const std::string key = ItemText(item, "key");
  if (!key.empty()) AppendElement(out, "code", "key", key);
  const std::string missing = ItemText(item, "missing");
  // The missing mark takes the place of the value and ends the row, so a standard form the item
  // may carry is not shown.
  if (!missing.empty()) {
    out += "<span class=\"value missing\" data-missing=\"";
    AppendEscaped(out, missing);
    // Any mark other than not_set reads as unavailable; the exact mark stays in the data-missing
    // attribute.
    out += missing == "not_set" ? "\">not set</span>" : "\">unavailable</span>";
    return;
  }
  AppendElement(out, "span", "value", ItemText(item, "value"));
  const std::string normalized = ItemText(item, "normalized");
  if (!normalized.empty()) AppendElement(out, "span", "norm", normalized);
}

// Answers a reference into the item itself, or to one shared empty array when there are no
// children or they are not an array. The item must therefore outlive the result; a temporary would
// leave it dangling.
const nlohmann::json& ChildrenOf(const nlohmann::json& item) {
  static const nlohmann::json none = nlohmann::json::array();
  auto it = item.find("children");
  return it != item.end() && it->is_array() ? *it : none;
}

// The items as nested sections, walked without recursion.
void AppendTree(std::string& out, const nlohmann::json& root) {
  struct Frame {
    const nlohmann::json* children;
    size_t next;
  };
  std::vector<Frame> stack;
  auto open = [&](const nlohmann::json& item) {
    const nlohmann::json& children = ChildrenOf(item);
    // An item without children is complete at once and gets no frame. One with children leaves two
    // elements open, which the loop closes after the last child.
    if (children.empty()) {
      out += "<div class=\"item row\">";
      AppendRow(out, item);
      out += "</div>\n";
      return;
    }
    // The summary has to be the first element inside the section, because the script takes a
    // section's first child as its row.
    out += "<details class=\"item\" open><summary class=\"row\">";
    AppendRow(out, item);
    out += "</summary><div class=\"kids\">\n";
    stack.push_back(Frame{&children, 0});
  };
  open(root);
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next < top.children->size()) {
      // The index moves on before open runs. open may grow the stack and so move its frames, which
      // makes top invalid; that is why the loop goes round and fetches it anew instead of using it
      // again.
      open((*top.children)[top.next++]);
      continue;
    }
    out += "</div></details>\n";
    stack.pop_back();
  }
}

// Ends the head and begins the body, so it must come straight after kHead, and the caller has to
// close the body. The ids q and count are the ones the script looks up.
void AppendHeader(std::string& out, const std::string& title, const std::string& hint) {
  out += "<title>";
  AppendEscaped(out, title);
  out += "</title>\n";
  out += kStyle;
  out += "</head>\n<body>\n<header><h1>";
  AppendEscaped(out, title);
  out += "</h1><input id=\"q\" type=\"search\" autocomplete=\"off\" spellcheck=\"false\" "
         "placeholder=\"";
  // The hint serves twice, as the placeholder and as the label for screen readers, since the field
  // has no visible label.
  AppendEscaped(out, hint);
  out += "\" aria-label=\"";
  AppendEscaped(out, hint);
  out += "\"><span id=\"count\" aria-live=\"polite\"></span></header>\n";
}

// The page's title: the root's name, and the model and serial number when the tree has
// them.
std::string TreeTitle(const nlohmann::json& tree) {
  std::string title = ItemText(tree, "name");
  // The order of this list fixes the order in the title, whatever the order in the tree: a root
  // PC1 with model X200 and serial number S9 gives the three joined by dashes in that order. Only
  // the root's direct children are searched.
  for (const char* key : {"model_name", "serial_number"}) {
    for (const nlohmann::json& child : ChildrenOf(tree)) {
      // A child marked as missing is passed over and the search goes on, so a later child with the
      // same key can still supply the value.
      if (ItemText(child, "key") != key || !ItemText(child, "missing").empty()) continue;
      const std::string value = ItemText(child, "value");
      if (!value.empty()) title += " \xE2\x80\x94 " + value;  // an em dash
      // The first child that has the key and is not missing settles it, even with an empty value,
      // which adds nothing to the title.
      break;
    }
  }
  return title;
}

}  // namespace

std::string HtmlEscape(const std::string& utf8) {
  std::string out;
  // Escaping never shortens the text, so the input's size is a lower bound for the result.
  out.reserve(utf8.size());
  AppendEscaped(out, utf8);
  return out;
}

std::string TreePage(const nlohmann::json& tree) {
  std::string out = kHead;
  AppendHeader(out, TreeTitle(tree), "Filter by name, key or value");
  out += "<main id=\"tree\">\n";
  AppendTree(out, tree);
  out += "</main>\n";
  // The script comes after the content because it looks up its elements and applies the filter as
  // soon as it runs; placed earlier it would find no search field.
  out += kScript;
  out += "</body>\n</html>\n";
  return out;
}

// Each machine is a table body of its own with two rows, the visible cells and a hidden row for
// its report. Sorting moves whole bodies and filtering hides them, so the two rows stay together.
// The cells must follow the order and number of the columns, because the script sorts by using a
// header's position as the index into the first row's cells.
std::string FleetPage(const std::vector<std::string>& columns,
                      const std::vector<FleetPageMachine>& machines) {
  std::string out = kHead;
  AppendHeader(out, "tavilon-info inventory (" + std::to_string(machines.size()) +
                        (machines.size() == 1 ? " machine)" : " machines)"),
               "Filter machines");
  out += "<main>\n<table id=\"fleet\"><thead><tr>";
  for (const std::string& column : columns) {
    out += "<th scope=\"col\">";
    AppendEscaped(out, column);
    out += "</th>";
  }
  out += "</tr></thead>\n";
  // Each machine's tree waits in a template (inert until a click on its row clones it).
  for (size_t i = 0; i < machines.size(); ++i) {
    // The number is the machine's place in the vector. The second loop builds the same id for the
    // template, and the script follows data-tree from the row to it, so both loops must number
    // alike.
    const std::string id = "tree" + std::to_string(i);
    out += "<tbody class=\"machine\"><tr class=\"summary\">";
    for (const std::string& cell : machines[i].cells) {
      out += "<td>";
      AppendEscaped(out, cell);
      out += "</td>";
    }
    // The report row has one cell across all columns. It stays empty until the first click fills
    // it, and later clicks only show or hide it.
    out += "</tr><tr class=\"report\" hidden data-tree=\"" + id + "\"><td colspan=\"" +
           std::to_string(columns.size()) + "\"></td></tr></tbody>\n";
  }
  out += "</table>\n";
  for (size_t i = 0; i < machines.size(); ++i) {
    out += "<template id=\"tree" + std::to_string(i) + "\">";
    if (machines[i].tree) {
      // With exceptions turned off, text that does not parse gives a discarded value, which is not
      // an object. The template then stays empty and the page is still finished. Each parsed tree
      // is released before the next one is read, so only one is held at a time.
      const nlohmann::json tree = nlohmann::json::parse(*machines[i].tree, nullptr, false);
      if (tree.is_object()) AppendTree(out, tree);
    }
    // The template is written for a machine without a tree too, since the script clones its
    // content on a click without checking that it exists.
    out += "</template>\n";
  }
  out += "</main>\n";
  out += kScript;
  out += "</body>\n</html>\n";
  return out;
}
