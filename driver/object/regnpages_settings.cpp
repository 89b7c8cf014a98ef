// The settings page of the settings dialog: each parameter names a device setting.
#include "regnpages.h"

namespace Nox {
namespace Regn {
namespace Pages {

// The device settings; three of its parameters are dropped before it is handed out.
const char *const settings = R"xml(<?xml version="1.0" encoding="UTF-8"?>
<ULVAR_GUI version="1.0">
    <Form Caption="Свойства" OnCreate="OnCreate">
        <Group Caption="Устройство">
            <Parameter Name="Model" Type="List" Caption="Модель:" OnChange="ValidateOfdPortControls ValidateJournalControls ValidateProtocolControls RefreshProtocolList"/>
            <Parameter Name="Protocol" Type="List" Caption="Протокол:"/>
            <Parameter Name="AccessPassword" Type="String" Caption="Пароль доступа:"/>
            <Parameter Name="UserPassword" Type="String" Caption="Пароль пользователя по умолчанию:"/>
            <Parameter Name="AutoEnableBluetooth" Type="Bool" Caption="Включать Bluetooth:"/>
            <Parameter Name="AutoDisableBluetooth" Type="Bool" Caption="Выключать Bluetooth:"/>
        </Group>
        <Group Caption="Параметры подключения">
            <Parameter Name="ConnectionType" Type="List" Caption="Тип подключения:"/>
            <Parameter Name="Port" Type="List" Caption="Порт:" OnChange="ValidateComControls ValidateTtyControls ValidateNetControls ValidateBTControls"/>
            <Parameter Name="BaudRate" Type="List" Caption="Скорость:"/>
            <Parameter Name="Bits" Type="List" Caption="Бит в байте:"/>
            <Parameter Name="Parity" Type="List" Caption="Четность:"/>
            <Parameter Name="StopBits" Type="List" Caption="Стоп битов:"/>
            <Parameter Name="TTYSuffix" Type="String" Caption="Имя файла устройства:"/>
            <Parameter Name="IPAddress" Type="String" Caption="IP-адрес:"/>
            <Parameter Name="IPPort" Type="String" Caption="IP-порт:"/>
            <Parameter Name="MACAddress" Type="String" Caption="MAC-адрес:" InputMask="HH:HH:HH:HH:HH:HH;_"/>
            <Parameter Name="OfdPort" Type="List" Caption="Связь с ОФД:"/>
            <Parameter Name="UseJournal" Type="Bool" Caption="Хранить чеки в БД:"/>
        </Group>
        <Control Name="Result" Type="ROString" Caption="Результат:"/>
    </Form>
    <SideControls>
        <Control Name="Ok" Type="Button" Caption="OK" OnClick="Ok"/>
        <Control Name="Cancel" Type="Button" Caption="Отмена" OnClick="Cancel"/>
        <Control Type="VSpacer"/>
        <Control Name="TestDevice" Type="Button" Caption="Проверка связи" OnClick="TestDevice"/>
        <Control Name="ECRParams" Type="Button" Caption="Параметры ККТ" OnClick="ECRParams"/>
        <Control Name="SearchPage" Type="Button" Caption="Поиск" OnClick="SearchPage"/>
        <Control Name="ServicePage" Type="Button" Caption="Сервис" OnClick="ServicePage"/>
        <Control Type="VSpacer"/>
        <Control Name="About" Type="Button" Caption="О программе" OnClick="About"/>
    </SideControls>
    <Actions>
        <Action Name="Close_Ok" Type="CloseAccept"/>
        <Action Name="Close_Cancel" Type="CloseReject"/>
        <Action Name="SaveSettingsBlob" Type="SaveSettingsBlob"/>
        <Action Name="RestoreSettingsBlob" Type="RestoreSettingsBlob"/>
        <Action Name="ApplySettings" Type="ApplySettings"/>
        <Action Name="RefreshSettings" Type="RefreshSettings"/>
        <Action Name="EnableComControls" Type="EnableControl" Value="BaudRate Bits Parity StopBits"/>
        <Action Name="DisableComControls" Type="DisableControl" Value="BaudRate Bits Parity StopBits"/>
        <Action Name="EnableTtyControls" Type="EnableControl" Value="TTYSuffix"/>
        <Action Name="DisableTtyControls" Type="DisableControl" Value="TTYSuffix"/>
        <Action Name="EnableNetControls" Type="EnableControl" Value="IPAddress IPPort"/>
        <Action Name="DisableNetControls" Type="DisableControl" Value="IPAddress IPPort"/>
        <Action Name="EnableBTControls" Type="EnableControl" Value="ConnectionType AutoEnableBluetooth AutoDisableBluetooth MACAddress"/>
        <Action Name="DisableBTControls" Type="DisableControl" Value="ConnectionType AutoEnableBluetooth AutoDisableBluetooth MACAddress"/>
        <Action Name="EnableProtocolControls" Type="EnableControl" Value="Protocol"/>
        <Action Name="DisableProtocolControls" Type="DisableControl" Value="Protocol"/>
        <Action Name="EnableOfdPortControls" Type="EnableControl" Value="OfdPort"/>
        <Action Name="DisableOfdPortControls" Type="DisableControl" Value="OfdPort"/>
        <Action Name="EnableJournalControls" Type="EnableControl" Value="UseJournal"/>
        <Action Name="DisableJournalControls" Type="DisableControl" Value="UseJournal"/>
        <Action Name="RefreshResult" Type="RefreshResult"/>
        <Action Name="RefreshProtocolList" Type="RefreshParamList" Value="Protocol"/>
        <Action Name="ShowInfoLine" Type="ShowInfoLine"/>
        <Action Name="DoTest" Type="DoTest"/>
        <Action Name="Show_ECRParams" Type="ShowECRParams" Value="ECRParams" Condition="CheckRC_OK"/>
        <Action Name="Show_SearchPage" Type="ShowSearchPage" Value="SearchPage"/>
        <Action Name="Show_ServicePage" Type="ShowServicePage" Value="ServicePage"/>
        <Action Name="CheckActualECRModel" Type="CheckActualECRModel"/>
        <Action Name="About" Type="About"/>
        <Condition Name="CheckRC_OK" Type="CheckRC" Operand="Equal">0</Condition>
        <Condition Name="IsComPort" Type="ParamCheck" Value="Port" Operand="IsNumber"></Condition>
        <Condition Name="IsTtyPort" Type="ParamCheck" Value="Port" Operand="Equal">TTY</Condition>
        <Condition Name="IsNetPort" Type="ParamCheck" Value="Port" Operand="InSet">UDPIP TCPIP</Condition>
        <Condition Name="IsBTPort" Type="ParamCheck" Value="Port" Operand="Equal">BLUETOOTH</Condition>
        <Condition Name="IsModelOvraNew" Type="ParamCheck" Value="Model" Operand="InSet">47 51 52 53 54 57 61 62 63 64 65 67 68 69 71 72 73 74 75 76 77 78 80 81 82 84 86 89 90</Condition>
        <Condition Name="IsModelOvraFZ54" Type="ParamCheck" Value="Model" Operand="InSet">57 61 62 63 64 65 67 68 69 72 74 75 76 77 78 80 81 82 84 86 89 90</Condition>
        <List Name="OnCreate">SaveSettingsBlob RefreshSettings RefreshResult</List>
        <List Name="Ok">ApplySettings Close_Ok</List>
        <List Name="Cancel">RestoreSettingsBlob Close_Cancel</List>
        <List Name="TestDevice" OnFail="RefreshResult">ApplySettings RefreshSettings DoTest CheckActualECRModel ShowInfoLine</List>
        <List Name="ECRParams" OnComplete="RefreshResult">ApplySettings RefreshSettings DoTest CheckActualECRModel Show_ECRParams RefreshSettings</List>
        <List Name="SearchPage">ApplySettings RefreshSettings Show_SearchPage RefreshSettings</List>
        <List Name="ServicePage">ApplySettings RefreshSettings DoTest Show_ServicePage</List>
        <List Name="ValidateComControls" Condition="IsComPort" OnFail="DisableComControls">EnableComControls</List>
        <List Name="ValidateTtyControls" Condition="IsTtyPort" OnFail="DisableTtyControls">EnableComControls EnableTtyControls</List>
        <List Name="ValidateNetControls" Condition="IsNetPort" OnFail="DisableNetControls">EnableNetControls</List>
        <List Name="ValidateBTControls" Condition="IsBTPort" OnFail="DisableBTControls">EnableBTControls</List>
        <List Name="ValidateProtocolControls" Condition="IsModelOvraNew" OnFail="DisableProtocolControls">EnableProtocolControls</List>
        <List Name="ValidateOfdPortControls" Condition="IsModelOvraFZ54" OnFail="DisableOfdPortControls">EnableOfdPortControls</List>
        <List Name="ValidateJournalControls" Condition="IsModelOvraFZ54" OnFail="DisableJournalControls">EnableJournalControls</List>
        <List Name="RefreshProtocolList">RefreshProtocolList</List>
        <List Name="About">About</List>
    </Actions>
</ULVAR_GUI>
)xml";

}  // namespace Pages
}  // namespace Regn
}  // namespace Nox
