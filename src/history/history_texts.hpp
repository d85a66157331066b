// The sales-history window's fixed texts and the colours of its statistics line, in one place for the
// window and its tests.
#pragma once

#include <cstddef>

#include "ui/kit/palette.hpp"

namespace kr::history {

inline constexpr const char* WINDOW_TITLE = "История продаж";
inline constexpr const char* HEADER_TEXT = "📊 ИСТОРИЯ ПРОДАЖ";
inline constexpr const char* ITEM_LABEL_TEXT = "Предмет:";
inline constexpr const char* SHOW_BUTTON_TEXT = "ПОКАЗАТЬ";
inline constexpr const char* GRAPH_BUTTON_TEXT = "📈 ПОСМОТРЕТЬ ГРАФИК";

// The statistics line's states.
inline constexpr const char* OPENED_TEXT = "Введите название предмета.";
inline constexpr const char* NO_ITEM_TEXT = "Выберите предмет из списка.";
inline constexpr const char* LOADING_PREFIX = "Загружаю историю: ";  // + name + "..."
inline constexpr const char* LOAD_FAILED_PREFIX = "Ошибка загрузки: ";
inline constexpr const char* NOTHING_FOUND_TEXT = "По выбранному фильтру продаж не найдено.";
inline constexpr const char* OPENED_COLOUR = ui::palette::TEXT_MUTED;
inline constexpr const char* WARNING_COLOUR = ui::palette::YELLOW;
inline constexpr const char* FAILED_COLOUR = ui::palette::RED;
inline constexpr const char* SHOWN_COLOUR = ui::palette::CYAN;

// The graph window.
inline constexpr const char* GRAPH_TITLE_PREFIX = "График цен — ";
inline constexpr const char* GRAPH_NO_ITEM_HEADER = "История цен";
inline constexpr const char* GRAPH_SUBTITLE_PREFIX = "Цена за 1 шт. • точек: ";
inline constexpr const char* GRAPH_EMPTY_TITLE = "График";
inline constexpr const char* GRAPH_EMPTY_TEXT = "Сначала загрузите историю продаж.";

// The search lists at most this many items.
inline constexpr std::size_t SEARCH_LIMIT = 50;

}  // namespace kr::history
