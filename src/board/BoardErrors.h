#pragma once

// Misuse of a board, bank, movement or LCD-style field: programming errors, each with its one fixed
// message. Nothing in the board catches them; the application shows the message at the top.

#include <stdexcept>
#include <string>

class EBoardError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class EWrongLayerParent : public EBoardError {
public:
    EWrongLayerParent() : EBoardError("Недопустимый родитель для TCellLayer") {}
};

class EWrongCell : public EBoardError {
public:
    EWrongCell() : EBoardError("Координаты ячейки выходят из допустимого диапазона") {}
};

class EDuplicateMovements : public EBoardError {
public:
    EDuplicateMovements() : EBoardError("Это движение уже добавлено в список слоя") {}
};

class EAnimationIsOn : public EBoardError {
public:
    EAnimationIsOn()
        : EBoardError("Значение свойства TimerInterval нельзя менять при включенной анимации")
    {
    }
};

class EBankIsNotEmpty : public EBoardError {
public:
    using EBoardError::EBoardError;
    static EBankIsNotEmpty Width()
    {
        return EBankIsNotEmpty("Изменение ширины рисунка допустимо только для пустого банка");
    }
    static EBankIsNotEmpty Height()
    {
        return EBankIsNotEmpty("Изменение высоты рисунка допустимо только для пустого банка");
    }
};

class EWrongImageIndex : public EBoardError {
public:
    EWrongImageIndex() : EBoardError("Заданное состояние выходит за границы диапазона") {}
};

// A bank's picture stream that ends early or holds a picture that cannot be read.
class EBankStreamError : public EBoardError {
public:
    using EBoardError::EBoardError;
};

class EProducerNotAssigned : public EBoardError {
public:
    using EBoardError::EBoardError;
    static EProducerNotAssigned Coords()
    {
        return EProducerNotAssigned("Не назначен поставщик координат");
    }
    static EProducerNotAssigned Sprite() { return EProducerNotAssigned("Не задан поставщик спрайтов"); }
};

class EVisInformInvalidDataType : public EBoardError {
public:
    using EBoardError::EBoardError;
    static EVisInformInvalidDataType GetNumber()
    {
        return EVisInformInvalidDataType("Попытка считать данные числового типа");
    }
    static EVisInformInvalidDataType SetNumber()
    {
        return EVisInformInvalidDataType("Попытка записать данные числового типа");
    }
    static EVisInformInvalidDataType GetTime()
    {
        return EVisInformInvalidDataType("Попытка считать данные типа TDataType");
    }
    static EVisInformInvalidDataType SetTime()
    {
        return EVisInformInvalidDataType("Попытка записать данные типа TDataType");
    }
};

// A field's text that is not the number or time it is read as.
class EConvertError : public EBoardError {
public:
    explicit EConvertError(const std::string& text)
        : EBoardError("\"" + text + "\" не является допустимым значением")
    {
    }
};

// A pixel size or phase sum beyond the range of its integer type.
class EIntOverflow : public EBoardError {
public:
    EIntOverflow() : EBoardError("Целочисленное переполнение") {}
};
