#include "platform/gui/dataexchange.h"

#include "platform/core/numbers.h"
#include "platform/gui/dialog.h"

namespace platform {

void DataExchange::fail(int id, const QString& text) {
  failedId_ = id;
  failureText_ = text;
}

void DataExchange::text(int id, QString& value) {
  if (skip()) return;
  DialogItem it = dialog_.item(id);
  if (saving_) {
    value = it.text();
  } else {
    it.setText(value);
  }
}

void DataExchange::text(int id, std::string& value) {
  QString q = QString::fromStdString(value);
  text(id, q);
  if (saving_ && !skip()) value = q.toStdString();
}

void DataExchange::integer(int id, int& value) {
  if (skip()) return;
  DialogItem it = dialog_.item(id);
  if (!saving_) {
    it.setNumber(value);
    return;
  }
  bool ok = false;
  const int v = it.number(&ok);
  if (!ok) return fail(id, QStringLiteral("Please enter an integer."));
  value = v;
}

void DataExchange::integer(int id, int& value, int low, int high) {
  int v = value;
  integer(id, v);
  if (skip() || !saving_) return;
  if (v < low || v > high) {
    return fail(id, QStringLiteral("Please enter an integer between %1 and %2.").arg(low).arg(high));
  }
  value = v;
}

void DataExchange::real(int id, double& value) {
  if (skip()) return;
  DialogItem it = dialog_.item(id);
  if (!saving_) {
    it.setText(QString::fromStdString(cformat("%.15g", value)));
    return;
  }
  const auto parsed = parseDouble(it.text().trimmed().toStdString());
  if (!parsed) return fail(id, QStringLiteral("Please enter a number."));
  value = *parsed;
}

void DataExchange::check(int id, int& state) {
  if (skip()) return;
  DialogItem it = dialog_.item(id);
  if (saving_) {
    state = it.check();
  } else {
    it.setCheck(state);
  }
}

void DataExchange::radio(const std::vector<int>& ids, int& index) {
  if (skip()) return;
  if (saving_) {
    index = -1;
    for (size_t i = 0; i < ids.size(); ++i) {
      if (dialog_.item(ids[i]).check() == 1) index = static_cast<int>(i);
    }
    return;
  }
  for (size_t i = 0; i < ids.size(); ++i) dialog_.item(ids[i]).setCheck(static_cast<int>(i) == index ? 1 : 0);
}

void DataExchange::selection(int id, int& index) {
  if (skip()) return;
  DialogItem it = dialog_.item(id);
  if (saving_) {
    index = it.curSel();
  } else {
    it.setCurSel(index);
  }
}

void DataExchange::position(int id, int& pos) {
  if (skip()) return;
  DialogItem it = dialog_.item(id);
  if (saving_) {
    pos = it.pos();
  } else {
    it.setPos(pos);
  }
}

void DataExchange::date(int id, QDate& value) {
  if (skip()) return;
  DialogItem it = dialog_.item(id);
  const bool picker = it.kind() == ControlKind::DatePicker;
  if (saving_) {
    value = picker ? it.date() : it.selectedDate();
  } else if (picker) {
    it.setDate(value);
  } else {
    it.setSelectedDate(value);
  }
}

void DataExchange::time(int id, QTime& value) {
  if (skip()) return;
  DialogItem it = dialog_.item(id);
  if (saving_) {
    value = it.time();
  } else {
    it.setTime(value);
  }
}

}  // namespace platform
