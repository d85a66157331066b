// The sales-history window end to end on real Tk against the fake service over HTTPS: opening from the
// main window, the item search, downloads and their request counts per script, the failure line, filters
// and the period cut, sorting by each heading, several windows at once, and the price graph's canvas
// items, read-out and redraw, read back from the real canvas.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "app/window_fixture.hpp"
#include "history/history_paths.hpp"
#include "history/history_texts.hpp"
#include "history/price_graph.hpp"
#include "support/fake/fake_service.hpp"
#include "support/fake/history_scripts.hpp"
#include "ui/main/widget_paths.hpp"

namespace kr::test {
namespace {

namespace hp = history::paths;
using history::HistoryWindow;
using tk::Obj;

// The scripted sales are dated from the real clock so that a period such as "24 часа" cuts the
// same rows on whatever day the tests run.
std::int64_t now_seconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

class HistoryWindowTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    add_history_scripts(svc, now_seconds());
    svc.set_sales("hist_empty", core::Json::array());
    // The ids must match those of the scripted histories, because the chosen item's id goes into
    // the requested path. The file has to be written before open_main() opens the window.
    write_file(app_dir_ / "items_cache.json", R"([
      {"id": "gdj6", "name": "Детектор узкого диапазона «Эльбрус»", "category": "device"},
      {"id": "med3", "name": "Армейская аптечка", "category": "medicine"},
      {"id": "med5", "name": "Аптечка научная", "category": "medicine"},
      {"id": "med1", "name": "Аптечка", "category": "medicine"},
      {"id": "hist_full", "name": "Полная история", "category": "other"},
      {"id": "hist_137", "name": "Сто тридцать семь", "category": "other"},
      {"id": "hist_200", "name": "Двести продаж", "category": "other"},
      {"id": "hist_fail", "name": "Сбой с пояснением", "category": "other"},
      {"id": "hist_fail_bare", "name": "Сбой без пояснения", "category": "other"},
      {"id": "hist_mixed", "name": "Смесь продаж", "category": "artefact"},
      {"id": "hist_empty", "name": "Пустая история", "category": "other"}])");
  }

  // Waits for the catalogue, because a search before it is ready finds nothing. EXPECT is used
  // since an ASSERT cannot return from a function with a result.
  KovraAuctionRadar& open_main() {
    KovraAuctionRadar& w = open_window(svc.base_url(), svc.ca_pem());
    EXPECT_TRUE(pump_until([&] { return w.catalogue.catalogue_state->database_ready(); }));
    return w;
  }

  // Presses the main window's button.
  HistoryWindow& open_history(KovraAuctionRadar& w) {
    gui.call({std::string(ui::paths::sales_history_button), "invoke"});
    EXPECT_FALSE(w.history.windows.empty());
    // The newest window is the last in the list. The reference is good only while that window
    // stays open.
    return *w.history.windows.back();
  }

  std::string p(const HistoryWindow& h, std::string_view suffix) { return h.path(suffix); }
  std::string text(const std::string& widget) { return cget(widget, "-text"); }
  std::string colour(const std::string& widget) { return cget(widget, "-foreground"); }
  std::string stats(const HistoryWindow& h) { return text(p(h, hp::stats_label)); }

  // Types into the query entry as a user would: the old text is deleted, then the new one inserted.
  void type(const HistoryWindow& h, const std::string& query) {
    gui.call({p(h, hp::query_entry), "delete", 0, "end"});
    gui.call({p(h, hp::query_entry), "insert", 0, query});
  }
  std::string shown_result(const HistoryWindow& h) { return gui.call({p(h, hp::result_box), "get"}).str(); }
  std::vector<std::string> result_list(const HistoryWindow& h) {
    std::vector<std::string> out;
    for (const Obj& v : gui.call({p(h, hp::result_box), "cget", "-values"}).elements())
      out.push_back(v.str());
    return out;
  }

  // Searches `query`, picks the hit named `name` and presses "ПОКАЗАТЬ"; waits for the download's end.
  void show(HistoryWindow& h, const std::string& query, const std::string& name = {}) {
    type(h, query);
    if (!name.empty()) {
      const std::vector<std::string> list = result_list(h);
      const auto at = std::find(list.begin(), list.end(), name);
      ASSERT_NE(at, list.end()) << name;
      gui.call({p(h, hp::result_box), "current", static_cast<int>(at - list.begin())});
    }
    gui.call({p(h, hp::show_button), "invoke"});
    ASSERT_TRUE(pump_until([&] { return !h.loading(); }, 20000));
  }

  // Setting a combobox from a script does not send the selection event, so it is generated here;
  // without it the window would not learn of the choice.
  void choose(const HistoryWindow& h, std::string_view box, const std::string& value) {
    gui.call({p(h, box), "set", value});
    gui.call({"event", "generate", p(h, box), "<<ComboboxSelected>>"});
  }

  std::vector<std::vector<std::string>> table(const HistoryWindow& h) {
    std::vector<std::vector<std::string>> out;
    const std::string tree = p(h, hp::table);
    for (const Obj& id : gui.call({tree, "children", ""}).elements()) {
      std::vector<std::string> row;
      for (const Obj& v : gui.call({tree, "item", id, "-values"}).elements()) row.push_back(v.str());
      out.push_back(row);
    }
    return out;
  }
  std::size_t row_count(const HistoryWindow& h) {
    return gui.call({p(h, hp::table), "children", ""}).elements().size();
  }
  void click_heading(const HistoryWindow& h, const std::string& column) {
    gui.call({gui.call({p(h, hp::table), "heading", column, "-command"})});
  }
  std::size_t history_requests(const std::string& id) {
    std::size_t n = 0;
    for (const RecordedRequest& r : svc.requests()) n += r.key() == "/RU/auction/" + id + "/history";
    return n;
  }

  FakeService svc;
};

TEST_F(HistoryWindowTest, OpensFromTheMainWindowWithItsLook) {
  KovraAuctionRadar& w = open_main();
  HistoryWindow& h = open_history(w);
  EXPECT_EQ(h.top(), ".history1");
  EXPECT_EQ(gui.call({"wm", "title", h.top()}).str(), "История продаж");
  EXPECT_EQ(gui.call({"wm", "minsize", h.top()}).str(), "1080 620");
  EXPECT_EQ(cget(h.top(), "-background"), "#06131c");
  EXPECT_EQ(text(p(h, hp::header_label)), "📊 ИСТОРИЯ ПРОДАЖ");
  EXPECT_EQ(cget(p(h, hp::header), "-background"), "#0b0e12");
  EXPECT_EQ(cget(p(h, hp::search_strip), "-background"), "#0a1d28");
  EXPECT_EQ(cget(p(h, hp::query_entry), "-background"), "#20262e");
  EXPECT_EQ(text(p(h, hp::show_button)), "ПОКАЗАТЬ");
  EXPECT_EQ(cget(p(h, hp::show_button), "-background"), "#08a7b9");
  EXPECT_EQ(text(p(h, hp::graph_button)), "📈 ПОСМОТРЕТЬ ГРАФИК");
  EXPECT_EQ(cget(p(h, hp::graph_button), "-background"), "#31506b");
  EXPECT_EQ(stats(h), "Введите название предмета.");
  EXPECT_EQ(colour(p(h, hp::stats_label)), "#9ca7b5");
  EXPECT_EQ(gui.call({p(h, hp::quality_box), "cget", "-values"}).str(),
            "Все Обычный Необычный Особый Редкий Исключительный Легендарный");
  EXPECT_EQ(gui.call({p(h, hp::upgrade_box), "cget", "-values"}).elements().size(), 17u);
  EXPECT_EQ(gui.call({p(h, hp::period_box), "get"}).str(), "Всё время");
  EXPECT_EQ(gui.call({p(h, hp::period_box), "cget", "-values"}).str(),
            "{24 часа} {3 дня} {7 дней} {30 дней} {Всё время}");
  EXPECT_EQ(gui.call({p(h, hp::result_box), "cget", "-state"}).str(), "readonly");
  std::vector<std::string> headings;
  for (const char* c : {"date", "quality", "upgrade", "unit", "amount", "total"})
    headings.push_back(gui.call({p(h, hp::table), "heading", c, "-text"}).str());
  EXPECT_EQ(headings, (std::vector<std::string>{"Дата / время", "Качество", "Заточка", "Цена за 1 шт.",
                                                "Кол-во", "Общая сумма"}));
  pump_until([&] { return gui.call({"focus"}).str() == p(h, hp::query_entry); }, 2000);
  EXPECT_EQ(gui.call({"focus"}).str(), p(h, hp::query_entry));

  // Before any download a filter choice changes nothing, and the graph has nothing to show.
  choose(h, hp::period_box, "24 часа");
  EXPECT_EQ(stats(h), "Введите название предмета.");
  gui.call({p(h, hp::graph_button), "invoke"});
  ASSERT_FALSE(other_dialogs().empty());
  EXPECT_EQ(other_dialogs().back().title, "График");
  EXPECT_EQ(other_dialogs().back().message, "Сначала загрузите историю продаж.");
  EXPECT_TRUE(h.graphs().empty());
}

TEST_F(HistoryWindowTest, SearchRanksAndTheChosenItem) {
  KovraAuctionRadar& w = open_main();
  HistoryWindow& h = open_history(w);
  type(h, "  АПТЕЧКА ");
  EXPECT_EQ(result_list(h), (std::vector<std::string>{"Аптечка", "Аптечка научная", "Армейская аптечка"}));
  EXPECT_EQ(shown_result(h), "Аптечка");  // the exact match first, and chosen

  // Typing on to a query without hits: the list empties, the name stays shown, but it is no choice.
  gui.call({p(h, hp::query_entry), "insert", "end", "ничего"});
  EXPECT_TRUE(result_list(h).empty());
  EXPECT_EQ(shown_result(h), "Аптечка");
  gui.call({p(h, hp::show_button), "invoke"});
  EXPECT_EQ(stats(h), "Выберите предмет из списка.");
  EXPECT_EQ(colour(p(h, hp::stats_label)), "#e6c75c");
  EXPECT_FALSE(h.loading());

  // One letter between blanks clears the choice too.
  type(h, "Смесь");
  EXPECT_EQ(shown_result(h), "Смесь продаж");
  type(h, " с ");
  EXPECT_TRUE(result_list(h).empty());
  EXPECT_EQ(shown_result(h), "");
}

TEST_F(HistoryWindowTest, DownloadsPerScript) {
  KovraAuctionRadar& w = open_main();
  HistoryWindow& h = open_history(w);
  struct Case {
    const char* query;
    const char* id;
    std::size_t requests, rows;
  } cases[] = {{"Полная история", "hist_full", 10, 2000},
               {"Сто тридцать семь", "hist_137", 1, 137},
               {"Двести продаж", "hist_200", 2, 200}};
  for (const Case& c : cases) {
    show(h, c.query);
    EXPECT_EQ(history_requests(c.id), c.requests) << c.id;
    EXPECT_EQ(row_count(h), c.rows) << c.id;
    EXPECT_EQ(colour(p(h, hp::stats_label)), "#32d9e6") << c.id;
    EXPECT_EQ(stats(h).rfind(std::string(c.query) + "  •  Продаж: " + std::to_string(c.rows) + "  •  ", 0),
              0u)
        << stats(h);
  }
  // Every page request as the proxy saw it, in order.
  std::vector<std::string> bodies;
  for (const RecordedRequest& r : svc.requests())
    if (r.key() == "/RU/auction/hist_200/history") bodies.push_back(r.json()->dump());
  EXPECT_EQ(
      bodies,
      (std::vector<std::string>{
          R"({"endpoint":"/RU/auction/hist_200/history","params":{"limit":200,"offset":0,"additional":"true"}})",
          R"({"endpoint":"/RU/auction/hist_200/history","params":{"limit":200,"offset":200,"additional":"true"}})"}));

  // An empty first page: nothing found, and later filter choices do nothing.
  show(h, "Пустая история");
  EXPECT_EQ(row_count(h), 0u);
  EXPECT_EQ(stats(h), "По выбранному фильтру продаж не найдено.");
  EXPECT_EQ(colour(p(h, hp::stats_label)), "#e6c75c");
  choose(h, hp::period_box, "7 дней");
  EXPECT_EQ(stats(h), "По выбранному фильтру продаж не найдено.");
}

TEST_F(HistoryWindowTest, TheFailureLineAndAnEmptyTable) {
  KovraAuctionRadar& w = open_main();
  HistoryWindow& h = open_history(w);
  show(h, "Двести продаж");
  ASSERT_EQ(row_count(h), 200u);

  show(h, "Сбой с пояснением");
  EXPECT_EQ(history_requests("hist_fail"), 3u);
  EXPECT_EQ(stats(h), "Ошибка загрузки: RuntimeError: Сервис истории перегружен");
  EXPECT_EQ(colour(p(h, hp::stats_label)), "#ff6767");
  EXPECT_EQ(row_count(h), 0u);  // nothing of the first two pages, nothing of the item before
  // The previous item's sales are not re-shown or graphed under the failed item's name.
  choose(h, hp::period_box, "30 дней");
  EXPECT_EQ(stats(h), "Ошибка загрузки: RuntimeError: Сервис истории перегружен");
  gui.call({p(h, hp::graph_button), "invoke"});
  EXPECT_TRUE(h.graphs().empty());

  show(h, "Сбой без пояснения");
  EXPECT_EQ(stats(h), "Ошибка загрузки: RuntimeError: Proxy HTTP 502");
}

TEST_F(HistoryWindowTest, FiltersPeriodCutAndSorting) {
  KovraAuctionRadar& w = open_main();
  HistoryWindow& h = open_history(w);
  show(h, "Смесь");
  EXPECT_EQ(row_count(h), 10u);
  EXPECT_EQ(
      stats(h),
      "Смесь продаж  •  Продаж: 10  •  Медиана: 800 ₽  •  Средняя: 2 034 ₽  •  Мин: 240 ₽  •  Макс: 8 000 ₽");
  // Date descending at first: rows without a time above all dated ones.
  EXPECT_EQ(gui.call({p(h, hp::table), "heading", "date", "-text"}).str(), "Дата / время ▼");
  EXPECT_EQ(table(h).front()[0], "—");

  const struct {
    const char* period;
    std::size_t rows;
  } periods[] = {{"24 часа", 2}, {"3 дня", 4}, {"7 дней", 6}, {"30 дней", 7}, {"Всё время", 10}};
  for (const auto& c : periods) {
    choose(h, hp::period_box, c.period);
    EXPECT_EQ(row_count(h), c.rows) << c.period;
  }
  choose(h, hp::quality_box, "Легендарный");
  ASSERT_EQ(table(h).size(), 1u);
  EXPECT_EQ(table(h)[0],
            (std::vector<std::string>{table(h)[0][0], "Легендарный", "+7", "8 000 ₽", "1", "8 000 ₽"}));
  choose(h, hp::quality_box, "Все");
  choose(h, hp::upgrade_box, "+0");
  EXPECT_EQ(row_count(h), 2u);  // quality 7 and "Особый" with an empty ptn
  choose(h, hp::upgrade_box, "Все");

  // Each heading: the first click's direction, the mark, and the first row.
  struct Click {
    const char* column;
    const char* heading;
    std::size_t cell;
    const char* first;
  } clicks[] = {
      {"unit", "Цена за 1 шт. ▼", 3, "8 000 ₽"},
      {"unit", "Цена за 1 шт. ▲", 3, "240 ₽"},
      {"quality", "Качество ▲", 1, "—"},
      {"quality", "Качество ▼", 1, "Легендарный"},
      {"amount", "Кол-во ▼", 4, "2"},
      {"total", "Общая сумма ▼", 5, "8 000 ₽"},
      {"upgrade", "Заточка ▼", 2, "+7"},
      {"date", "Дата / время ▼", 0, "—"},
      {"date", "Дата / время ▲", 0, "1710439509"},  // a text of digits sorts before every date
  };
  for (const Click& c : clicks) {
    click_heading(h, c.column);
    EXPECT_EQ(gui.call({p(h, hp::table), "heading", c.column, "-text"}).str(), c.heading);
    EXPECT_EQ(table(h).front()[c.cell], c.first) << c.heading;
  }
  EXPECT_EQ(gui.call({p(h, hp::table), "heading", "unit", "-text"}).str(), "Цена за 1 шт.");
  EXPECT_EQ(row_count(h), 10u);  // sorting keeps the filters and the statistics
  EXPECT_EQ(stats(h).rfind("Смесь продаж  •  Продаж: 10", 0), 0u);
}

TEST_F(HistoryWindowTest, SeveralWindowsAndTheLatestDownloadOnly) {
  KovraAuctionRadar& w = open_main();
  HistoryWindow& a = open_history(w);
  HistoryWindow& b = open_history(w);
  ASSERT_EQ(w.history.windows.size(), 2u);
  EXPECT_NE(a.top(), b.top());

  // A slow download overtaken by a later press in the same window is dropped.
  const int gate = svc.new_gate();
  svc.push_fault("/RU/auction/hist_137/history", Fault::held(gate));
  type(a, "Сто тридцать семь");
  gui.call({p(a, hp::show_button), "invoke"});
  EXPECT_EQ(stats(a), "Загружаю историю: Сто тридцать семь...");
  ASSERT_TRUE(pump_until([&] { return history_requests("hist_137") == 1; }));
  show(a, "Двести продаж");
  show(b, "Смесь");
  EXPECT_EQ(row_count(a), 200u);
  EXPECT_EQ(row_count(b), 10u);
  svc.open_gate(gate);
  ASSERT_TRUE(pump_until([&] { return svc.held_at(gate) == 0; }));
  pump_for(500);  // the slow answer has come and gone
  EXPECT_EQ(row_count(a), 200u);
  EXPECT_EQ(stats(a).rfind("Двести продаж  •  Продаж: 200", 0), 0u);
  EXPECT_EQ(stats(b).rfind("Смесь продаж  •  Продаж: 10", 0), 0u);

  // A window closed by the user leaves the list; the other keeps working.
  const std::string closed = a.top();
  gui.call({"destroy", closed});
  ASSERT_TRUE(pump_until([&] { return w.history.windows.size() == 1; }));
  EXPECT_EQ(w.history.windows.front()->top(), b.top());
  show(b, "Сто тридцать семь");
  EXPECT_EQ(row_count(b), 137u);
  EXPECT_EQ(open_history(w).top(), ".history3");
}

TEST_F(HistoryWindowTest, AWindowClosedDuringItsDownloadDropsTheResult) {
  KovraAuctionRadar& w = open_main();
  HistoryWindow& h = open_history(w);
  const int gate = svc.new_gate();
  svc.push_fault("/RU/auction/hist_137/history", Fault::held(gate));
  type(h, "Сто тридцать семь");
  gui.call({p(h, hp::show_button), "invoke"});
  ASSERT_TRUE(pump_until([&] { return history_requests("hist_137") == 1; }));
  gui.call({"destroy", h.top()});
  ASSERT_TRUE(pump_until([&] { return w.history.windows.empty(); }));
  svc.open_gate(gate);  // the answer arrives only after the window has gone
  ASSERT_TRUE(pump_until([&] { return svc.held_at(gate) == 0; }));
  pump_for(500);  // and reaches nothing (no background error)
}

class GraphTest : public HistoryWindowTest {
 protected:
  history::GraphWindow& open_graph(HistoryWindow& h) {
    gui.call({p(h, hp::graph_button), "invoke"});
    EXPECT_FALSE(h.graphs().empty());
    history::GraphWindow& g = *h.graphs().back();
    EXPECT_TRUE(pump_until([&] { return items("series").size() == 1 && width(g) > 100; }, 5000));
    pump_for(100);
    return g;
  }
  std::vector<Obj> items(const std::string& tag) {
    if (graph_ == nullptr) return {};
    return gui.call({graph_->canvas(), "find", "withtag", tag}).elements();
  }
  std::vector<double> coords(const Obj& item) {
    std::vector<double> out;
    for (const Obj& v : gui.call({graph_->canvas(), "coords", item}).elements()) out.push_back(v.as_double());
    return out;
  }
  double width(history::GraphWindow& g) { return gui.call({"winfo", "width", g.canvas()}).as_int(); }
  double height(history::GraphWindow& g) { return gui.call({"winfo", "height", g.canvas()}).as_int(); }
  void motion(history::GraphWindow& g, double x, double y) {
    gui.call(
        {"event", "generate", g.canvas(), "<Motion>", "-x", static_cast<int>(x), "-y", static_cast<int>(y)});
  }
  history::GraphWindow* graph_ = nullptr;
};

TEST_F(GraphTest, CanvasItemsReadOutAndRedraw) {
  KovraAuctionRadar& w = open_main();
  HistoryWindow& h = open_history(w);
  show(h, "Полная история");
  gui.call({p(h, hp::graph_button), "invoke"});
  ASSERT_EQ(h.graphs().size(), 1u);
  history::GraphWindow& g = *h.graphs().back();
  graph_ = &g;
  ASSERT_TRUE(pump_until([&] { return items("series").size() == 1 && width(g) > 400; }, 5000));

  EXPECT_EQ(gui.call({"wm", "title", g.top()}).str(), "График цен — Полная история");
  EXPECT_EQ(gui.call({"winfo", "parent", g.top()}).str(), h.top());
  EXPECT_EQ(text(g.top() + std::string(hp::graph_header)), "📈 Полная история");
  EXPECT_EQ(text(g.top() + std::string(hp::graph_subtitle)), "Цена за 1 шт. • точек: 167");  // 2,000 thinned
  EXPECT_EQ(cget(g.canvas(), "-background"), "#171e26");

  // The drawing, against the layout at the canvas's real size.
  const double cw = width(g), ch = height(g);
  const history::GraphScene scene = history::layout_graph(g.series(), cw, ch);
  EXPECT_EQ(gui.call({g.canvas(), "find", "all"}).elements().size(), 16u);
  ASSERT_EQ(items("grid").size(), 5u);
  EXPECT_EQ(coords(items("grid")[0]), (std::vector<double>{85, 25, cw - 25, 25}));
  EXPECT_EQ(coords(items("axis")[1]), (std::vector<double>{85, ch - 55, cw - 25, ch - 55}));
  const std::vector<double> line = coords(items("series")[0]);
  ASSERT_EQ(line.size(), 2 * 167u);
  for (std::size_t k = 0; k < 167; k += 33) {
    EXPECT_NEAR(line[2 * k], scene.coords[k].x, 0.01);
    EXPECT_NEAR(line[2 * k + 1], scene.coords[k].y, 0.01);
  }
  EXPECT_EQ(gui.call({g.canvas(), "itemcget", items("series")[0], "-fill"}).str(), "#32d9e6");
  ASSERT_EQ(items("date").size(), 3u);
  EXPECT_EQ(gui.call({g.canvas(), "itemcget", items("date")[2], "-text"}).str(),
            g.series().labels.back().substr(0, 16));
  // Every date label whole inside the canvas: the last one, centred under the last point, would cross the
  // right edge, so it ends flush with it.
  for (const Obj& d : items("date")) {
    const std::vector<Obj> box = gui.call({g.canvas(), "bbox", d}).elements();
    ASSERT_EQ(box.size(), 4u);
    EXPECT_GE(box[0].as_double(), 0) << gui.call({g.canvas(), "itemcget", d, "-text"}).str();
    // A canvas's bbox reaches one pixel past what it draws.
    EXPECT_LE(box[2].as_double(), cw + 1) << gui.call({g.canvas(), "itemcget", d, "-text"}).str();
  }
  EXPECT_EQ(gui.call({g.canvas(), "itemcget", items("date")[0], "-anchor"}).str(), "n");
  EXPECT_EQ(gui.call({g.canvas(), "itemcget", items("date")[1], "-anchor"}).str(), "n");
  EXPECT_EQ(gui.call({g.canvas(), "itemcget", items("date")[2], "-anchor"}).str(), "ne");
  EXPECT_EQ(coords(items("date")[2]), (std::vector<double>{cw, ch - 55 + 22}));
  EXPECT_EQ(gui.call({g.canvas(), "itemcget", items("value")[0], "-text"}).str(), scene.value_labels[0].text);

  // The read-out at a point: guide, dot, box and text; the box flips near the right edge.
  const history::PlotPoint mid = scene.coords[80];
  motion(g, mid.x + 3, 100);
  ASSERT_EQ(items("readout").size(), 4u);
  EXPECT_EQ(g.tooltip().size(), 4u);
  const std::vector<Obj> readout = items("readout");
  EXPECT_EQ(coords(readout[0]), (std::vector<double>{mid.x, 25, mid.x, ch - 55}));
  EXPECT_EQ(gui.call({g.canvas(), "itemcget", readout[3], "-text"}).str(),
            g.series().labels[80] + "\n" + history::price_text(g.series().points[80]));
  EXPECT_EQ(gui.call({g.canvas(), "itemcget", readout[3], "-anchor"}).str(), "nw");
  const history::PlotPoint last = scene.coords.back();
  motion(g, last.x, 100);
  EXPECT_EQ(items("readout").size(), 4u);  // the old one went first
  EXPECT_EQ(gui.call({g.canvas(), "itemcget", items("readout")[3], "-anchor"}).str(), "ne");
  EXPECT_EQ(coords(items("readout")[2])[2], last.x - 12);

  // Leaving the canvas removes it; so does moving far from every point, and a resize.
  gui.call({"event", "generate", g.canvas(), "<Leave>"});
  EXPECT_TRUE(items("readout").empty());
  EXPECT_TRUE(g.tooltip().empty());
  motion(g, 10, 100);  // 75 px left of the first point
  EXPECT_TRUE(items("readout").empty());
  motion(g, mid.x, 100);
  ASSERT_EQ(items("readout").size(), 4u);
  gui.call({"wm", "geometry", g.top(), "800x500"});
  ASSERT_TRUE(pump_until([&] { return width(g) < cw; }, 5000));
  pump_for(100);
  EXPECT_TRUE(items("readout").empty());
  EXPECT_EQ(coords(items("grid")[0])[2], width(g) - 25);

  // Later loads leave the open graph as it was; a new click opens another window.
  show(h, "Двести продаж");
  EXPECT_EQ(text(g.top() + std::string(hp::graph_subtitle)), "Цена за 1 шт. • точек: 167");
  gui.call({p(h, hp::graph_button), "invoke"});
  EXPECT_EQ(h.graphs().size(), 2u);
  EXPECT_EQ(text(h.graphs().back()->top() + std::string(hp::graph_subtitle)), "Цена за 1 шт. • точек: 100");

  // A graph closed by the user leaves the window's list.
  gui.call({"destroy", g.top()});
  graph_ = nullptr;
  ASSERT_TRUE(pump_until([&] { return h.graphs().size() == 1; }));
}

TEST_F(GraphTest, OneRowIsADotAtTheCentre) {
  KovraAuctionRadar& w = open_main();
  HistoryWindow& h = open_history(w);
  show(h, "Смесь");
  choose(h, hp::quality_box, "Легендарный");
  gui.call({p(h, hp::graph_button), "invoke"});
  history::GraphWindow& g = *h.graphs().back();
  graph_ = &g;
  ASSERT_TRUE(pump_until([&] { return items("series").size() == 1 && width(g) > 400; }, 5000));
  pump_for(100);
  EXPECT_EQ(gui.call({g.canvas(), "type", items("series")[0]}).str(), "oval");
  const double cw = width(g), ch = height(g);
  const double cx = 85 + (cw - 110) / 2;
  EXPECT_EQ(coords(items("series")[0]), (std::vector<double>{cx - 3, ch - 55 - 3, cx + 3, ch - 55 + 3}));
  EXPECT_EQ(items("date").size(), 1u);
  EXPECT_EQ(gui.call({g.canvas(), "itemcget", items("value")[0], "-text"}).str(), "8 001 ₽");
}

}  // namespace
}  // namespace kr::test
