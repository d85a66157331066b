// The demo catalogue: invented items of every scan category, a few artefacts, the default watched item
// and the protoartefact (which the catalogue leaves out).
#include "game_data/game_data.hpp"

namespace kr::game_data {

// The order of the rows matters: make_demo_database seeds an item's random content with its
// position and writes the name as plain text where position % 9 is 4, so med5 (4), dev2 (13) and
// arm2 (22) get that form. A row put in the middle therefore changes the files of the rows after
// it, while one added at the end leaves the others as they were. Ids must stay distinct, because
// the summary reports the number of files as the number of ids.
const std::vector<DemoItem>& demo_items() {
  // Built once, on the first call, and kept until the program ends; the language makes that first
  // call thread-safe. Values follow the field order of DemoItem: id, Russian name, English name,
  // folder, with_category. A false at the end, as for med2, writes a file with no category, so a
  // reader has to take "medicine" from the folder path. The folder is also where the file goes,
  // giving ru/items/medicine/med2.json.
  static const std::vector<DemoItem> items = {
      {"med1", "Аптечка", "First aid kit", "medicine", true},
      {"med2", "Бинт", "Bandage", "medicine", false},
      {"med3", "Армейская аптечка", "Army first aid kit", "medicine", true},
      {"med4", "Антирад", "Anti-rad", "medicine", true},
      {"med5", "Научная аптечка", "Science first aid kit", "medicine", false},
      {"med6", "Стимулятор «Рывок»", "Dash stimulant", "medicine", true},
      {"blt1", "Патроны 5.45x39", "5.45x39 rounds", "bullet", true},
      {"blt2", "Патроны 7.62x39", "7.62x39 rounds", "bullet", true},
      {"blt3", "Патроны 9x19", "9x19 rounds", "bullet", false},
      {"blt4", "Патроны 12x70 дробь", "12x70 buckshot", "bullet", true},
      {"blt5", "Патроны 7.62x54R", "7.62x54R rounds", "bullet", true},
      // The demo service gives this one 2,400 sales over 60 days (a long sales history for the graph).
      {"blt6", "Патроны 9x39 СП-6", "9x39 SP-6 rounds", "bullet", true},
      {"gdj6", "Детектор узкого диапазона «Эльбрус»", "Narrow-band detector Elbrus", "device/detector", true},
      {"dev2", "Детектор Отклик", "Echo detector", "device/detector", true},
      {"dev3", "Детектор «Полынь»", "Wormwood detector", "device/detector", false},
      {"dev4", "Сканер аномалий «Кедр»", "Cedar anomaly scanner", "device/scanner", true},
      {"wpn1", "Автомат «Вихрь-9»", "Whirl-9 assault rifle", "weapon/assault_rifle", true},
      {"wpn2", "Пистолет «Сокол»", "Falcon pistol", "weapon/pistol", true},
      {"wpn3", "Снайперская винтовка «Тайга»", "Taiga sniper rifle", "weapon/sniper_rifle", false},
      {"wpn4", "Дробовик «Буран»", "Blizzard shotgun", "weapon/shotgun", true},
      {"wpn5", "Пулемёт «Гром»", "Thunder machine gun", "weapon/machine_gun", true},
      {"arm1", "Бронекостюм «Страж»", "Warden armoured suit", "armor/combat", true},
      {"arm2", "Комбинезон эколога «Лотос»", "Lotus ecologist suit", "armor/scientist", false},
      {"arm3", "Шлем «Кираса»", "Cuirass helmet", "armor/helmet", true},
      {"cam1", "Камуфляж «Осенний лес»", "Autumn forest camouflage", "armor/camouflage", true},
      {"att1", "Прицел коллиматорный «Точка»", "Dot collimator sight", "attachment/sight", true},
      {"att2", "Глушитель «Тишина»", "Silence suppressor", "attachment/silencer", false},
      {"mod1", "Магазин увеличенный на 45 патронов", "Extended 45-round magazine", "weapon_modules/magazine",
       true},
      {"bkp1", "Рюкзак туристический", "Hiking backpack", "backpacks", true},
      {"bkp2", "Рюкзак рейдовый «Ёж»", "Hedgehog raid backpack", "backpacks", true},
      {"cnt1", "Контейнер для артефактов «Сота»", "Honeycomb artefact container", "containers", true},
      {"skn1", "Облик «Ночной патруль»", "Night patrol look", "skins", true},
      {"oth1", "Кабель медный", "Copper cable", "other/materials", true},
      {"oth2", "Изолента синяя", "Blue duct tape", "other/materials", false},
      {"oth3", "Детали оружия", "Weapon parts", "other/materials", true},
      {"pre001", "Протоартефакт", "Protoartefact", "other/quest", true},
      {"art1", "Гравиядро", "Gravity core", "artefact/gravity", true},
      {"art2", "Огненная слеза", "Fire tear", "artefact/thermal", true},
      {"art3", "Пустотная линза", "Void lens", "artefact/gravity", false},
      {"art4", "Электрочешуя", "Electro scale", "artefact/electrophysical", true},
      {"art5", "Морозный кристалл", "Frost crystal", "artifact/thermal", false},
      {"art6", "Слизь-камень", "Slime stone", "artefact/biochemical", true},
      {"grn1", "Граната осколочная «Шип»", "Thorn fragmentation grenade", "grenade", true},
      {"grn2", "Граната дымовая", "Smoke grenade", "grenade", false},
      {"sup1", "Консервы «Тушёнка»", "Canned stew", "supply/food", true},
      {"sup2", "Энергетик «Искра»", "Spark energy drink", "supply/drink", true},
      {"sup3", "Вода питьевая", "Drinking water", "supply/drink", false},
  };
  // Hands out a reference to the shared list, so callers may keep it without copying but cannot
  // change it. The bench folder does not draw on these rows, so editing them leaves its content
  // alone.
  return items;
}

}  // namespace kr::game_data
