/*
 * Generates a made-up game database: JSON files of items under ru/items, sorted into a folder per
 * kind of item. make_bench_database first draws a plan for every id from one seeded Rng, then
 * writes the files, adding copies of the same ids in deeper folders once the ids have their first
 * files. make_demo_database sends the list of demo items through the same item_file_text. The
 * texts follow from the sequence of Rng draws, so an added, dropped or moved draw changes what the
 * same generator yields after it.
 */
#include "game_data/game_data.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "game_data/json_writer.hpp"

namespace kr::game_data {
namespace {

// splitmix64: the same numbers on every platform, unlike the standard distributions.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed) {}
  // Adds a fixed odd step to the state and scrambles a copy of it, so the state runs through all
  // 2^64 values before it repeats, and any seed works, 0 included.
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // n must not be 0. The remainder favours low results slightly, which does not show for n far
  // below 2^64.
  std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }
  // Keeps the top 53 bits, as many as a double holds exactly, and divides by 2^53, so the result
  // is at least 0 and below 1.
  double unit() { return static_cast<double>(next() >> 11) / 9007199254740992.0; }
  template <class T, std::size_t N>
  const T& pick(const std::array<T, N>& items) {
    return items[below(N)];
  }

 private:
  std::uint64_t state_;
};

struct Kind {
  const char* folder;
  const char* noun_ru;
  const char* noun_en;
};

// The folder serves both as the path below the items folder and as the category written into the
// file.
constexpr std::array<Kind, 26> KINDS = {{
    {"weapon/assault_rifle", "Автомат", "Assault rifle"},
    {"weapon/pistol", "Пистолет", "Pistol"},
    {"weapon/sniper_rifle", "Винтовка", "Rifle"},
    {"weapon/shotgun", "Дробовик", "Shotgun"},
    {"weapon/machine_gun", "Пулемёт", "Machine gun"},
    {"weapon/melee", "Нож", "Knife"},
    {"armor/combat", "Бронекостюм", "Armoured suit"},
    {"armor/scientist", "Комбинезон", "Coverall"},
    {"armor/helmet", "Шлем", "Helmet"},
    {"attachment/sight", "Прицел", "Sight"},
    {"attachment/silencer", "Глушитель", "Suppressor"},
    {"weapon_modules/magazine", "Магазин", "Magazine"},
    {"device/detector", "Детектор", "Detector"},
    {"backpacks", "Рюкзак", "Backpack"},
    {"containers", "Контейнер", "Container"},
    {"skins", "Облик", "Look"},
    {"other/materials", "Деталь", "Part"},
    {"artefact/gravity", "Артефакт", "Artefact"},
    {"artefact/thermal", "Кристалл", "Crystal"},
    {"artefact/electrophysical", "Разряд", "Discharge"},
    {"artefact/biochemical", "Нарост", "Growth"},
    {"medicine", "Аптечка", "First aid kit"},
    {"bullet", "Патроны", "Rounds"},
    {"grenade", "Граната", "Grenade"},
    {"supply/food", "Паёк", "Ration"},
    {"armor/camouflage", "Камуфляж", "Camouflage"},
}};

// Syllables must start with a lower-case Cyrillic letter of two bytes, which capitalised_ru relies
// on.
constexpr std::array<std::string_view, 24> SYLLABLES_RU = {"ва", "ро", "ми", "ка",  "лу", "зе", "то", "бра",
                                                           "ни", "со", "ге", "тру", "да", "ле", "шо", "ры",
                                                           "вё", "пя", "жу", "ко",  "ст", "ар", "ил", "он"};
constexpr std::array<std::string_view, 16> SYLLABLES_EN = {"va", "ro", "mi", "ka",  "lu", "ze", "to",  "bra",
                                                           "ni", "so", "ge", "tru", "da", "le", "sho", "ry"};
constexpr std::array<std::string_view, 12> WORDS_RU = {"зона",   "выброс", "аномалия", "сталкер",
                                                       "лагерь", "болото", "радиация", "периметр",
                                                       "бункер", "туман",  "следы",    "экспедиция"};
constexpr std::array<const char*, 6> LANGUAGES = {"ru", "en", "es", "fr", "de", "pt"};
constexpr std::array<const char*, 6> STATS = {"weight", "durability", "damage",
                                              "range",  "protection", "speed"};
constexpr std::array<const char*, 5> COLOURS = {"DEFAULT", "RANK_NEWBIE", "RANK_STALKER", "RANK_VETERAN",
                                                "RANK_MASTER"};

// Needs one syllable or more, since the first two bytes are read unconditionally.
std::string capitalised_ru(Rng& rng, int syllables) {
  std::string word;
  for (int i = 0; i < syllables; ++i) word += rng.pick(SYLLABLES_RU);
  // Upper-case the first Cyrillic letter (two bytes: а-п are D0 B0..BF, р-я are D1 80..8F; ё is D1 91).
  const auto b0 = static_cast<unsigned char>(word[0]), b1 = static_cast<unsigned char>(word[1]);
  if (b0 == 0xD0 && b1 >= 0xB0) {
    word[1] = static_cast<char>(b1 - 0x20);
  } else if (b0 == 0xD1 && b1 >= 0x80 && b1 <= 0x8F) {
    // The capitals of р-я sit under the other lead byte: р (D1 80) becomes Р (D0 A0).
    word[0] = static_cast<char>(0xD0);
    word[1] = static_cast<char>(b1 + 0x20);
  } else if (b0 == 0xD1 && b1 == 0x91) {
    word[0] = static_cast<char>(0xD0);
    word[1] = static_cast<char>(0x81);
  }
  return word;
}

std::string capitalised_en(Rng& rng, int syllables) {
  std::string word;
  for (int i = 0; i < syllables; ++i) word += rng.pick(SYLLABLES_EN);
  word[0] = static_cast<char>(word[0] - 'a' + 'A');
  return word;
}

// Opens with a capitalised word of two syllables; each further word comes from WORDS_RU about one
// time in three, else it is one to three syllables run together. About one sentence in eight ends
// its line, so a long text falls into several lines.
std::string sentence_ru(Rng& rng, std::size_t words) {
  std::string text = capitalised_ru(rng, 2);
  for (std::size_t i = 1; i < words; ++i) {
    text += ' ';
    if (rng.below(3) == 0)
      text += rng.pick(WORDS_RU);
    else
      for (std::size_t s = 1 + rng.below(3); s > 0; --s) text += rng.pick(SYLLABLES_RU);
  }
  text += rng.below(8) == 0 ? ".\n" : ". ";
  return text;
}

std::string sentence_en(Rng& rng, std::size_t words) {
  std::string text = capitalised_en(rng, 2);
  for (std::size_t i = 1; i < words; ++i) {
    text += ' ';
    for (std::size_t s = 1 + rng.below(3); s > 0; --s) text += rng.pick(SYLLABLES_EN);
  }
  return text + ". ";
}

std::string item_id(std::size_t index) {
  // A bijection of 0 .. 36^4-1, so distinct indexes give distinct four-character ids.
  constexpr std::uint64_t SPACE = 36ull * 36 * 36 * 36;
  // The multiplier is neither even nor a multiple of 3, so it shares no factor with 36^4 and no
  // two indexes below 1,679,616 collide; beyond that the ids repeat. Index 0 gives 91711, in base
  // 36 "1yrj"; index 1 gives 572498, "c9qq".
  std::uint64_t v = (static_cast<std::uint64_t>(index) * 480787ull + 91711ull) % SPACE;
  std::string id(4, '0');
  for (int i = 3; i >= 0; --i) {
    const auto d = static_cast<int>(v % 36);
    id[static_cast<std::size_t>(i)] = static_cast<char>(d < 10 ? '0' + d : 'a' + d - 10);
    v /= 36;
  }
  return id;
}

struct ItemPlan {
  std::string id;
  std::string name_ru;
  std::string name_en;
  std::string category;  // empty: the file carries none
  // The shapes of the "name" field: an object with a lines table, a bare Russian string, or an
  // object with ru and en.
  enum class NameForm { translation, plain_text, ru_key } name_form = NameForm::translation;
};

// Expects an object to be open and adds a lines table to it. Languages besides ru and en get the
// English text with their code, as in "Description (de)".
void write_lines(JsonWriter& w, Rng& rng, const std::string& ru, const std::string& en) {
  w.key("lines").open_object();
  for (const char* lang : LANGUAGES) {
    const std::string_view code = lang;
    w.key(code).string(code == "ru" ? ru : code == "en" ? en : en + " (" + std::string(code) + ")");
  }
  (void)rng;
  w.close_object();
}

// One item file of about `target` bytes (never much less than the fixed part).
std::string item_file_text(const ItemPlan& item, Rng& rng, std::size_t target) {
  std::string out;
  out.reserve(target + 2048);
  JsonWriter w(out);
  w.open_object();
  w.key("id").string(item.id);
  if (!item.category.empty()) w.key("category").string(item.category);
  w.key("name");
  switch (item.name_form) {
    case ItemPlan::NameForm::translation:
      w.open_object().key("type").string("translation").key("key").string("item." + item.id + ".name");
      w.key("args").open_object().close_object();
      write_lines(w, rng, item.name_ru, item.name_en);
      w.close_object();
      break;
    case ItemPlan::NameForm::plain_text:
      w.string(item.name_ru);
      break;
    case ItemPlan::NameForm::ru_key:
      w.open_object().key("ru").string(item.name_ru).key("en").string(item.name_en).close_object();
      break;
  }
  w.key("color").string(rng.pick(COLOURS));
  w.key("status")
      .open_object()
      .key("state")
      .string(rng.below(10) == 0 ? "NON_DROP" : "RELEASED")
      .close_object();
  w.key("infoBlocks").open_array();
  std::size_t block = 0;
  // Measures the text written so far and stops within half an average block of the target, so
  // sizes come out near it on average. A target of 2500 stops once 1000 bytes are there, and one
  // below 1500 adds no block. Writing the test as a sum keeps the unsigned values from wrapping.
  while (out.size() + 1500 < target) {  // a block adds about 3 KB on average
    w.open_object();
    // Blocks 0 and 1 are lists, 2 is a text, and so on in threes, so short files may hold lists
    // only.
    if (block % 3 == 2) {
      w.key("type").string("text").key("title").open_object();
      write_lines(w, rng, "Описание", "Description");
      w.close_object().key("text").open_object().key("lines").open_object();
      // Each language draws its own 3 to 8 sentences, so the texts are no translations of one
      // another.
      for (const char* lang : LANGUAGES) {
        std::string text;
        const std::size_t sentences = 3 + rng.below(6);
        for (std::size_t s = 0; s < sentences; ++s)
          text += std::string_view(lang) == "ru" ? sentence_ru(rng, 6 + rng.below(10))
                                                 : sentence_en(rng, 6 + rng.below(10));
        w.key(lang).string(text);
      }
      w.close_object().close_object();
    } else {
      w.key("type").string("list").key("elements").open_array();
      for (std::size_t e = 3 + rng.below(5); e > 0; --e) {
        const char* stat = rng.pick(STATS);
        w.open_object().key("type").string("key-value").key("key").open_object();
        w.key("type").string("translation").key("key").string(std::string("stat.") + stat);
        write_lines(w, rng, capitalised_ru(rng, 3), stat);
        w.close_object().key("value").open_object().key("type").string("number");
        w.key("value").decimal(static_cast<double>(rng.below(100000)) / 100.0);
        w.key("formatted").open_object().key("value").open_object();
        write_lines(w, rng, std::to_string(rng.below(1000)) + " ед.",
                    std::to_string(rng.below(1000)) + " u.");
        // Closes the inner value, formatted, the outer value and the element, in that order.
        w.close_object().close_object().close_object().close_object();
      }
      w.close_array();
      w.key("stats").open_array();
      for (std::size_t row = 1 + rng.below(3); row > 0; --row) {
        w.open_array();
        for (std::size_t k = 4 + rng.below(8); k > 0; --k)
          w.number(static_cast<std::int64_t>(rng.below(5000)));
        w.close_array();
      }
      w.close_array();
    }
    w.close_object();
    ++block;
  }
  w.close_array();
  w.key("tradable").boolean(rng.below(5) != 0);
  w.close_object();
  out += '\n';
  return out;
}

// The layout load_demo_catalogue looks for first in a game-data folder.
std::filesystem::path items_folder_of(const std::filesystem::path& database_folder) {
  return database_folder / "ru" / "items";
}

}  // namespace

Summary make_bench_database(const std::filesystem::path& database_folder, const BenchShape& shape) {
  const std::filesystem::path items = items_folder_of(database_folder);
  // No more ids than files, so that each id can have a file of its own: 500 ids in 200 files
  // become 200. The lower bound of 1 keeps below(ids) from dividing by zero.
  const std::size_t ids = std::max<std::size_t>(1, std::min(shape.ids, shape.files));
  Rng rng(shape.seed);
  std::vector<ItemPlan> plans;
  std::vector<std::string> folders;
  plans.reserve(ids);
  // A plan depends on the seed and the draws before it, so a larger count keeps the earlier items
  // as they were.
  for (std::size_t i = 0; i < ids; ++i) {
    const Kind& kind = rng.pick(KINDS);
    ItemPlan plan;
    plan.id = item_id(i);
    const std::string model_ru = capitalised_ru(rng, 2 + static_cast<int>(rng.below(2)));
    const std::string model_en = capitalised_en(rng, 2 + static_cast<int>(rng.below(2)));
    const std::string number = rng.below(3) == 0 ? "-" + std::to_string(1 + rng.below(99)) : "";
    plan.name_ru = std::string(kind.noun_ru) + " «" + model_ru + number + "»";
    plan.name_en = std::string(kind.noun_en) + " " + model_en + number;
    plan.category = rng.below(10) == 0 ? "" : kind.folder;  // one in ten relies on its folder
    const std::size_t form = rng.below(20);
    plan.name_form = form == 0   ? ItemPlan::NameForm::plain_text
                     : form == 1 ? ItemPlan::NameForm::ru_key
                                 : ItemPlan::NameForm::translation;
    plans.push_back(std::move(plan));
    // Kept beside the plan, because the plan's category may be empty.
    folders.emplace_back(kind.folder);
  }
  Summary summary;
  summary.ids = ids;
  // The factor runs from 0.3 to just under 1.7 with a mean of 1: an average of 10000 gives about
  // 3000 to 17000 bytes.
  const auto size_for = [&](Rng& r) {
    return static_cast<std::size_t>(static_cast<double>(shape.average_bytes) * (0.3 + 1.4 * r.unit()));
  };
  std::vector<std::size_t> variants_of(ids, 0);
  for (std::size_t f = 0; f < shape.files; ++f) {
    // A generator per file keeps its text independent of how many numbers the other files drew.
    // The odd multiplier gives distinct files distinct seeds.
    Rng file_rng(shape.seed ^ (0xA5A5A5A5ull + f * 0x100000001B3ull));
    std::size_t owner = f;
    std::filesystem::path path;
    ItemPlan plan;
    if (f < ids) {
      plan = plans[owner];
      path = items / folders[owner] / (plan.id + ".json");
    } else {
      // Variant files of the same ids, deeper down: re-releases, seasons, archived copies.
      owner = file_rng.below(ids);
      plan = plans[owner];
      // Variants lie deeper than their kind's folder, so only first files go without a category.
      if (plan.category.empty()) plan.category = folders[owner];
      const std::size_t k = variants_of[owner]++;  // distinct per id, so no two files share a path
      // Some re-releases carry a changed name, so which copy of an id wins shows in the catalogue.
      if (k % 4 == 3) {
        // The first renamed copy is k = 3, season 4 in variants/v3; the next is k = 7, season 3 in
        // legacy/season_3/r7.
        plan.name_ru += " (сезон " + std::to_string(1 + k % 5) + ")";
        plan.name_en += " (season " + std::to_string(1 + k % 5) + ")";
      }
      switch (k % 3) {
        case 0:
          path = items / folders[owner] / "variants" / ("v" + std::to_string(k));
          break;
        case 1:
          path = items / folders[owner] / "legacy" / ("season_" + std::to_string(1 + k % 5)) /
                 ("r" + std::to_string(k));
          break;
        default:
          path = items / folders[owner] / "events" / ("event_" + std::to_string(k));
          break;
      }
      path /= plan.id + ".json";
    }
    const std::string text = item_file_text(plan, file_rng, size_for(file_rng));
    write_text_file(path, text);
    ++summary.files;
    summary.bytes += text.size();
  }
  return summary;
}

Summary make_demo_database(const std::filesystem::path& database_folder) {
  const std::filesystem::path items = items_folder_of(database_folder);
  Summary summary;
  std::size_t index = 0;
  for (const DemoItem& demo : demo_items()) {
    // Seeded by position, so items added at the end of the list leave the texts of the others
    // alone.
    Rng rng(0xD3A0ull + index);
    ItemPlan plan{demo.id, demo.name_ru, demo.name_en, demo.with_category ? demo.folder : std::string{}};
    plan.name_form = index % 9 == 4 ? ItemPlan::NameForm::plain_text : ItemPlan::NameForm::translation;
    const std::string text = item_file_text(plan, rng, 2500);
    write_text_file(items / demo.folder / (demo.id + ".json"), text);
    ++summary.files;
    summary.bytes += text.size();
    ++index;
  }
  summary.ids = summary.files;
  return summary;
}

}  // namespace kr::game_data
