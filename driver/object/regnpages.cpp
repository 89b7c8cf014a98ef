// The pages of the settings dialog, as the dialog library reads them. On the
// register parameters page a parameter's name is a value number (Number, List,
// Bool, Double) or a caption number (String, StringEx, Date, Time).
#include "regnpages.h"

namespace Nox {
namespace Regn {
namespace Pages {

// The register's own parameters in 21 sections.
const char *const registerParameters = R"xml(<?xml version="1.0" encoding="UTF-8"?>
<ULVAR_GUI version="1.0">
    <Form Caption="Параметры ККТ" Width="600" Height="350">
        <ECRParams Name="ECRParams">
            <ECRParamsSection Caption="1 Основные">
                <Parameter Name="0" Type="Number" Min="1" Max="255"/>
                <Parameter Name="42" Type="List"/>
                <Parameter Name="51" Type="List"/>
                <Parameter Name="40" Type="List"/>
                <Parameter Name="121" Type="String"/>
                <Parameter Name="203" Type="Number"/>
                <Parameter Name="202" Type="Number"/>
                <Parameter Name="205" Type="Number"/>
                <Parameter Name="46" Type="Bool"/>
                <Parameter Name="358" Type="Bool"/>
                <Parameter Name="359" Type="Bool"/>
                <Parameter Name="55" Type="Bool"/>
                <Parameter Name="58" Type="Bool"/>
                <Parameter Name="215" Type="Bool"/>
                <Parameter Name="54" Type="Bool"/>
                <Parameter Name="256" Type="List"/>
                <Parameter Name="258" Type="Bool"/>
                <Parameter Name="360" Type="Bool"/>
                <Parameter Name="361" Type="Bool"/>
                <Parameter Name="270" Type="Bool"/>
                <Parameter Name="271" Type="Bool"/>
                <Parameter Name="272" Type="Bool"/>
                <Parameter Name="273" Type="Bool"/>
                <Parameter Name="352" Type="Bool"/>
                <Parameter Name="356" Type="Bool"/>
                <Parameter Name="357" Type="Bool"/>
                <Parameter Name="363" Type="Bool"/>
                <Parameter Name="378" Type="List"/>
                <Parameter Name="349" Type="List"/>
                <Parameter Name="379" Type="Bool"/>
                <Parameter Name="381" Type="List"/>
                <Parameter Name="380" Type="Bool"/>
                <Parameter Name="386" Type="Bool"/>
                <Parameter Name="387" Type="List"/>
                <Parameter Name="388" Type="Number"/>
                <Parameter Name="389" Type="Bool"/>
                <Parameter Name="390" Type="List"/>
                <Parameter Name="391" Type="List"/>
                <Parameter Name="392" Type="Number"/>
                <Parameter Name="393" Type="Number"/>
                <Parameter Name="394" Type="Bool"/>
                <Parameter Name="399" Type="Bool"/>
            </ECRParamsSection>
            <ECRParamsSection Caption="2 Устройства">
                <Parameter Name="31" Type="List"/>
                <Parameter Name="34" Type="List" Priority="Low"/>
                <Parameter Name="32" Type="List"/>
                <Parameter Name="35" Type="List" Priority="Low"/>
                <Parameter Name="33" Type="List"/>
                <Parameter Name="36" Type="List"/>
                <Parameter Name="44" Type="List"/>
                <Parameter Name="249" Type="String" Editable="False"/>
                <Parameter Name="250" Type="String" Mask="000.000.000.000;_"/>
                <Parameter Name="257" Type="Number" Min="1" Max="9999"/>
                <Parameter Name="251" Type="String" Mask="000.000.000.000;_"/>
                <Parameter Name="252" Type="String" Mask="000.000.000.000;_"/>
                <Parameter Name="295" Type="String" Min="1" Max="8"/>
                <Parameter Name="345" Type="Bool"/>
                <Parameter Name="276" Type="List"/>
                <Parameter Name="303" Type="List"/>
                <Parameter Name="304" Type="List"/>
                <Parameter Name="348" Type="List"/>
                <Parameter Name="396" Type="Bool"/>
            </ECRParamsSection>
            <ECRParamsSection Caption="3 Оплата/скидки/время">
                <Parameter Name="11" Type="List"/>
                <Parameter Name="13" Type="Number"/>
                <Parameter Name="12" Type="List"/>
                <Parameter Name="14" Type="Number"/>
                <Parameter Name="66" Type="String"/>
                <Parameter Name="2" Type="List"/>
                <Parameter Name="374" Type="List"/>
                <Parameter Name="67" Type="String"/>
                <Parameter Name="3" Type="List"/>
                <Parameter Name="375" Type="List"/>
                <Parameter Name="68" Type="String"/>
                <Parameter Name="41" Type="List"/>
                <Parameter Name="376" Type="List"/>
                <Parameter Name="223" Type="String"/>
                <Parameter Name="377" Type="List"/>
                <Parameter Name="224" Type="String"/>
                <Parameter Name="368" Type="List"/>
                <Parameter Name="225" Type="String"/>
                <Parameter Name="369" Type="List"/>
                <Parameter Name="226" Type="String"/>
                <Parameter Name="370" Type="List"/>
                <Parameter Name="227" Type="String"/>
                <Parameter Name="371" Type="List"/>
                <Parameter Name="228" Type="String"/>
                <Parameter Name="372" Type="List"/>
                <Parameter Name="82" Type="List"/>
                <Parameter Name="119" Type="Date"/>
                <Parameter Name="120" Type="Date"/>
            </ECRParamsSection>
            <ECRParamsSection Caption="4 Скидки/надбавки">
                <Parameter Name="207" Type="String"/>
                <Parameter Name="236" Type="List"/>
                <Parameter Name="208" Type="String"/>
                <Parameter Name="237" Type="List"/>
                <Parameter Name="209" Type="String"/>
                <Parameter Name="238" Type="List"/>
                <Parameter Name="210" Type="String"/>
                <Parameter Name="239" Type="List"/>
                <Parameter Name="211" Type="String"/>
                <Parameter Name="240" Type="List"/>
                <Parameter Name="212" Type="String"/>
                <Parameter Name="241" Type="List"/>
                <Parameter Name="213" Type="String"/>
                <Parameter Name="242" Type="List"/>
                <Parameter Name="214" Type="String"/>
                <Parameter Name="243" Type="List"/>
                <Parameter Name="215" Type="String"/>
                <Parameter Name="244" Type="List"/>
                <Parameter Name="216" Type="String"/>
                <Parameter Name="245" Type="List"/>
                <Parameter Name="217" Type="String"/>
                <Parameter Name="246" Type="List"/>
                <Parameter Name="218" Type="String"/>
                <Parameter Name="247" Type="List"/>
                <Parameter Name="219" Type="String"/>
                <Parameter Name="248" Type="List"/>
                <Parameter Name="220" Type="String"/>
                <Parameter Name="249" Type="List"/>
                <Parameter Name="221" Type="String"/>
                <Parameter Name="250" Type="List"/>
                <Parameter Name="222" Type="String"/>
                <Parameter Name="251" Type="List"/>
            </ECRParamsSection>
            <ECRParamsSection Caption="5 Кассиры">
                <Parameter Name="89" Type="String"/>
                <Parameter Name="6" Type="String"/>
                <Parameter Name="265" Type="String"/>
                <Parameter Name="90" Type="String"/>
                <Parameter Name="7" Type="String"/>
                <Parameter Name="266" Type="String"/>
                <Parameter Name="91" Type="String"/>
                <Parameter Name="8" Type="String"/>
                <Parameter Name="267" Type="String"/>
                <Parameter Name="92" Type="String"/>
                <Parameter Name="9" Type="String"/>
                <Parameter Name="268" Type="String"/>
                <Parameter Name="93" Type="String"/>
                <Parameter Name="10" Type="String"/>
                <Parameter Name="269" Type="String"/>
                <Parameter Name="94" Type="String"/>
                <Parameter Name="11" Type="String"/>
                <Parameter Name="270" Type="String"/>
                <Parameter Name="95" Type="String"/>
                <Parameter Name="12" Type="String"/>
                <Parameter Name="271" Type="String"/>
                <Parameter Name="96" Type="String"/>
                <Parameter Name="13" Type="String"/>
                <Parameter Name="272" Type="String"/>
                <Parameter Name="97" Type="String"/>
                <Parameter Name="14" Type="String"/>
                <Parameter Name="273" Type="String"/>
                <Parameter Name="98" Type="String"/>
                <Parameter Name="15" Type="String"/>
                <Parameter Name="274" Type="String"/>
                <Parameter Name="99" Type="String"/>
                <Parameter Name="16" Type="String"/>
                <Parameter Name="275" Type="String"/>
                <Parameter Name="100" Type="String"/>
                <Parameter Name="17" Type="String"/>
                <Parameter Name="276" Type="String"/>
                <Parameter Name="101" Type="String"/>
                <Parameter Name="18" Type="String"/>
                <Parameter Name="277" Type="String"/>
                <Parameter Name="102" Type="String"/>
                <Parameter Name="19" Type="String"/>
                <Parameter Name="278" Type="String"/>
                <Parameter Name="103" Type="String"/>
                <Parameter Name="20" Type="String"/>
                <Parameter Name="279" Type="String"/>
                <Parameter Name="104" Type="String"/>
                <Parameter Name="21" Type="String"/>
                <Parameter Name="280" Type="String"/>
                <Parameter Name="105" Type="String"/>
                <Parameter Name="22" Type="String"/>
                <Parameter Name="281" Type="String"/>
                <Parameter Name="106" Type="String"/>
                <Parameter Name="23" Type="String"/>
                <Parameter Name="282" Type="String"/>
                <Parameter Name="107" Type="String"/>
                <Parameter Name="24" Type="String"/>
                <Parameter Name="283" Type="String"/>
                <Parameter Name="108" Type="String"/>
                <Parameter Name="25" Type="String"/>
                <Parameter Name="284" Type="String"/>
                <Parameter Name="109" Type="String"/>
                <Parameter Name="26" Type="String"/>
                <Parameter Name="285" Type="String"/>
                <Parameter Name="110" Type="String"/>
                <Parameter Name="27" Type="String"/>
                <Parameter Name="286" Type="String"/>
                <Parameter Name="111" Type="String"/>
                <Parameter Name="28" Type="String"/>
                <Parameter Name="287" Type="String"/>
                <Parameter Name="112" Type="String"/>
                <Parameter Name="29" Type="String"/>
                <Parameter Name="288" Type="String"/>
                <Parameter Name="113" Type="String"/>
                <Parameter Name="30" Type="String"/>
                <Parameter Name="289" Type="String"/>
                <Parameter Name="114" Type="String"/>
                <Parameter Name="31" Type="String"/>
                <Parameter Name="290" Type="String"/>
                <Parameter Name="115" Type="String"/>
                <Parameter Name="32" Type="String"/>
                <Parameter Name="291" Type="String"/>
                <Parameter Name="116" Type="String"/>
                <Parameter Name="33" Type="String"/>
                <Parameter Name="292" Type="String"/>
                <Parameter Name="117" Type="String"/>
                <Parameter Name="34" Type="String"/>
                <Parameter Name="293" Type="String"/>
                <Parameter Name="118" Type="String"/>
                <Parameter Name="35" Type="String"/>
                <Parameter Name="294" Type="String"/>
            </ECRParamsSection>
            <ECRParamsSection Caption="6 Клише/реклама">
                <Parameter Name="66" Type="List"/>
                <Parameter Name="67" Type="List"/>
                <Parameter Name="174" Type="List"/>
                <Parameter Name="210" Type="List"/>
                <Parameter Name="221" Type="List"/>
                <Parameter Name="259" Type="List"/>
                <Parameter Name="260" Type="Number" Min="1" Max="255"/>
                <Parameter Name="261" Type="Number" Min="1" Max="255"/>
                <Parameter Name="69" Type="StringEx"/>
                <Parameter Name="70" Type="StringEx"/>
                <Parameter Name="71" Type="StringEx"/>
                <Parameter Name="72" Type="StringEx"/>
                <Parameter Name="73" Type="StringEx"/>
                <Parameter Name="74" Type="StringEx"/>
                <Parameter Name="75" Type="StringEx"/>
                <Parameter Name="76" Type="StringEx"/>
                <Parameter Name="77" Type="StringEx"/>
                <Parameter Name="78" Type="StringEx"/>
                <Parameter Name="79" Type="StringEx"/>
                <Parameter Name="80" Type="StringEx"/>
                <Parameter Name="81" Type="StringEx"/>
                <Parameter Name="82" Type="StringEx"/>
                <Parameter Name="83" Type="StringEx"/>
                <Parameter Name="84" Type="StringEx"/>
                <Parameter Name="85" Type="StringEx"/>
                <Parameter Name="86" Type="StringEx"/>
                <Parameter Name="87" Type="StringEx"/>
                <Parameter Name="88" Type="StringEx"/>
                <Parameter Name="279" Type="Bool"/>
                <Parameter Name="280" Type="Bool"/>
                <Parameter Name="281" Type="Bool"/>
                <Parameter Name="282" Type="Bool"/>
            </ECRParamsSection>
            <ECRParamsSection Caption="7 Налоговые ставки">
                <Parameter Name="339" Type="Bool"/>
                <Parameter Name="340" Type="Bool"/>
                <Parameter Name="341" Type="Bool"/>
                <Parameter Name="342" Type="Bool"/>
                <Parameter Name="343" Type="Bool"/>
                <Parameter Name="344" Type="Bool"/>
                <Parameter Name="9" Type="List"/>
                <Parameter Name="15" Type="Double"/>
                <Parameter Name="202" Type="String"/>
                <Parameter Name="305" Type="Number"/>
                <Parameter Name="16" Type="Double"/>
                <Parameter Name="203" Type="String"/>
                <Parameter Name="306" Type="Number"/>
                <Parameter Name="17" Type="Double"/>
                <Parameter Name="204" Type="String"/>
                <Parameter Name="307" Type="Number"/>
                <Parameter Name="18" Type="Double"/>
                <Parameter Name="205" Type="String"/>
                <Parameter Name="308" Type="Number"/>
                <Parameter Name="19" Type="Double"/>
                <Parameter Name="206" Type="String"/>
                <Parameter Name="309" Type="Number"/>
                <Parameter Name="20" Type="Double"/>
                <Parameter Name="258" Type="String"/>
                <Parameter Name="310" Type="Number"/>
                <Parameter Name="21" Type="Double"/>
                <Parameter Name="22" Type="Double"/>
                <Parameter Name="23" Type="Double"/>
                <Parameter Name="24" Type="Double"/>
                <Parameter Name="25" Type="Double"/>
                <Parameter Name="26" Type="Double"/>
                <Parameter Name="27" Type="Double"/>
                <Parameter Name="28" Type="Double"/>
                <Parameter Name="29" Type="Double"/>
                <Parameter Name="30" Type="Double"/>
                <Parameter Name="350" Type="List"/>
                <Parameter Name="351" Type="Bool"/>
                <Parameter Name="364" Type="Bool"/>
            </ECRParamsSection>
            <ECRParamsSection Caption="8 Секции">
                <Parameter Name="36" Type="String"/>
                <Parameter Name="315" Type="Number"/>
                <Parameter Name="37" Type="String"/>
                <Parameter Name="316" Type="Number"/>
                <Parameter Name="38" Type="String"/>
                <Parameter Name="317" Type="Number"/>
                <Parameter Name="39" Type="String"/>
                <Parameter Name="318" Type="Number"/>
                <Parameter Name="40" Type="String"/>
                <Parameter Name="319" Type="Number"/>
                <Parameter Name="41" Type="String"/>
                <Parameter Name="320" Type="Number"/>
                <Parameter Name="42" Type="String"/>
                <Parameter Name="321" Type="Number"/>
                <Parameter Name="43" Type="String"/>
                <Parameter Name="322" Type="Number"/>
                <Parameter Name="44" Type="String"/>
                <Parameter Name="323" Type="Number"/>
                <Parameter Name="45" Type="String"/>
                <Parameter Name="324" Type="Number"/>
                <Parameter Name="46" Type="String"/>
                <Parameter Name="325" Type="Number"/>
                <Parameter Name="47" Type="String"/>
                <Parameter Name="326" Type="Number"/>
                <Parameter Name="48" Type="String"/>
                <Parameter Name="327" Type="Number"/>
                <Parameter Name="49" Type="String"/>
                <Parameter Name="328" Type="Number"/>
                <Parameter Name="50" Type="String"/>
                <Parameter Name="329" Type="Number"/>
                <Parameter Name="51" Type="String"/>
                <Parameter Name="330" Type="Number"/>
                <Parameter Name="52" Type="String"/>
                <Parameter Name="53" Type="String"/>
                <Parameter Name="54" Type="String"/>
                <Parameter Name="55" Type="String"/>
                <Parameter Name="56" Type="String"/>
                <Parameter Name="57" Type="String"/>
                <Parameter Name="58" Type="String"/>
                <Parameter Name="59" Type="String"/>
                <Parameter Name="60" Type="String"/>
                <Parameter Name="61" Type="String"/>
                <Parameter Name="62" Type="String"/>
                <Parameter Name="63" Type="String"/>
                <Parameter Name="64" Type="String"/>
                <Parameter Name="65" Type="String"/>
            </ECRParamsSection>
            <ECRParamsSection Caption="9 Печать чека">
                <Parameter Name="45" Type="Bool"/>
                <Parameter Name="56" Type="List"/>
                <Parameter Name="72" Type="List"/>
                <Parameter Name="59" Type="List"/>
                <Parameter Name="199" Type="List"/>
                <Parameter Name="217" Type="List"/>
                <Parameter Name="81" Type="List"/>
                <Parameter Name="219" Type="List"/>
                <Parameter Name="225" Type="List"/>
                <Parameter Name="57" Type="List"/>
                <Parameter Name="39" Type="List"/>
                <Parameter Name="78" Type="List"/>
                <Parameter Name="216" Type="List"/>
                <Parameter Name="80" Type="List"/>
                <Parameter Name="218" Type="List"/>
                <Parameter Name="220" Type="List"/>
                <Parameter Name="226" Type="List"/>
                <Parameter Name="196" Type="List"/>
                <Parameter Name="197" Type="Bool"/>
                <Parameter Name="198" Type="List"/>
                <Parameter Name="277" Type="List"/>
                <Parameter Name="337" Type="Bool"/>
                <Parameter Name="346" Type="Number"/>
                <Parameter Name="362" Type="Bool"/>
                <Parameter Name="373" Type="Bool"/>
                <Parameter Name="395" Type="List"/>
                <Parameter Name="397" Type="Bool"/>
                <Parameter Name="398" Type="Bool"/>
            </ECRParamsSection>
            <ECRParamsSection Caption="10 Печать отчетов">
                <Parameter Name="10" Type="Bool"/>
                <Parameter Name="48" Type="List"/>
                <Parameter Name="290" Type="Bool"/>
                <Parameter Name="291" Type="Bool"/>
                <Parameter Name="295" Type="Bool"/>
                <Parameter Name="296" Type="Bool"/>
                <Parameter Name="354" Type="Bool"/>
                <Parameter Name="355" Type="Bool"/>
                <Parameter Name="71" Type="List"/>
                <Parameter Name="207" Type="Bool"/>
                <Parameter Name="235" Type="Bool"/>
                <Parameter Name="252" Type="Bool"/>
                <Parameter Name="269" Type="Bool"/>
                <Parameter Name="283" Type="Bool"/>
                <Parameter Name="286" Type="Bool"/>
                <Parameter Name="294" Type="Bool"/>
                <Parameter Name="297" Type="Bool"/>
                <Parameter Name="298" Type="Bool"/>
                <Parameter Name="299" Type="Bool"/>
                <Parameter Name="300" Type="Bool"/>
                <Parameter Name="347" Type="Bool"/>
                <Parameter Name="353" Type="Bool"/>
                <Parameter Name="298" Type="Time"/>
                <Parameter Name="385" Type="List"/>
            </ECRParamsSection>
            <ECRParamsSection Caption="11 Печать">
                <Parameter Name="274" Type="Bool"/>
                <Parameter Name="275" Type="Bool"/>
                <Parameter Name="287" Type="Bool"/>
                <Parameter Name="73" Type="List"/>
                <Parameter Name="201" Type="String" Max="1"/>
                <Parameter Name="83" Type="List"/>
                <Parameter Name="228" Type="List"/>
                <Parameter Name="229" Type="List"/>
                <Parameter Name="69" Type="Bool"/>
                <Parameter Name="70" Type="Bool"/>
                <Parameter Name="204" Type="Bool"/>
                <Parameter Name="234" Type="Bool"/>
                <Parameter Name="222" Type="Bool"/>
                <Parameter Name="278" Type="List"/>
                <Parameter Name="288" Type="Bool"/>
                <Parameter Name="289" Type="Bool"/>
                <Parameter Name="292" Type="Bool"/>
                <Parameter Name="293" Type="Bool"/>
            </ECRParamsSection>
            <ECRParamsSection Caption="12 Параметры печати">
                <Parameter Name="79" Type="List"/>
                <Parameter Name="75" Type="List"/>
                <Parameter Name="74" Type="List"/>
                <Parameter Name="200" Type="List"/>
                <Parameter Name="211" Type="List"/>
                <Parameter Name="212" Type="List"/>
                <Parameter Name="208" Type="List"/>
                <Parameter Name="209" Type="List"/>
                <Parameter Name="223" Type="Bool"/>
                <Parameter Name="224" Type="Bool"/>
                <Parameter Name="254" Type="List"/>
                <Parameter Name="255" Type="List"/>
            </ECRParamsSection>
            <ECRParamsSection Caption="13 Шрифт">
                <Parameter Name="47" Type="List"/>
                <Parameter Name="60" Type="List"/>
                <Parameter Name="62" Type="List"/>
                <Parameter Name="64" Type="List"/>
                <Parameter Name="201" Type="List"/>
                <Parameter Name="68" Type="List"/>
                <Parameter Name="61" Type="List"/>
                <Parameter Name="63" Type="List"/>
                <Parameter Name="65" Type="List"/>
                <Parameter Name="227" Type="List"/>
            </ECRParamsSection>
            <ECRParamsSection Caption="14 Параметры ретрактора / презентора">
                <Parameter Name="230" Type="Bool"/>
                <Parameter Name="231" Type="Bool"/>
                <Parameter Name="232" Type="List"/>
                <Parameter Name="233" Type="List"/>
                <Parameter Name="384" Type="Bool"/>
            </ECRParamsSection>
            <ECRParamsSection Caption="15 Скорость печати">
                <Parameter Name="262" Type="List"/>
                <Parameter Name="263" Type="List"/>
                <Parameter Name="264" Type="List"/>
                <Parameter Name="265" Type="List"/>
                <Parameter Name="266" Type="List"/>
                <Parameter Name="267" Type="List"/>
                <Parameter Name="268" Type="List"/>
            </ECRParamsSection>
            <ECRParamsSection Caption="16 GSM-модуль">
                <Parameter Name="253" Type="String"/>
                <Parameter Name="254" Type="String"/>
                <Parameter Name="255" Type="String"/>
                <Parameter Name="284" Type="Bool"/>
                <Parameter Name="285" Type="Bool"/>
            </ECRParamsSection>
            <ECRParamsSection Caption="17 Wi-Fi">
                <Parameter Name="311" Type="List"/>
                <Parameter Name="259" Type="String"/>
                <Parameter Name="260" Type="String"/>
                <Parameter Name="312" Type="List"/>
                <Parameter Name="313" Type="List"/>
            </ECRParamsSection>
            <ECRParamsSection Caption="18 ОФД">
                <Parameter Name="256" Type="String"/>
                <Parameter Name="301" Type="Number" Min="1" Max="65535"/>
                <Parameter Name="257" Type="String"/>
                <Parameter Name="302" Type="List"/>
                <Parameter Name="314" Type="Number" Min="5" Max="120"/>
                <Parameter Name="367" Type="Number" Min="1" Max="5"/>
                <Parameter Name="296" Type="String"/>
                <Parameter Name="382" Type="Number" Min="50" Max="400"/>
                <Parameter Name="383" Type="Bool"/>
            </ECRParamsSection>
            <ECRParamsSection Caption="19 ЕГАИС">
                <Parameter Name="334" Type="Bool"/>
                <Parameter Name="261" Type="String" InputMask="000000000000;_"/>
                <Parameter Name="262" Type="String" InputMask="0000000000;_"/>
                <Parameter Name="263" Type="String"/>
                <Parameter Name="264" Type="String"/>
            </ECRParamsSection>
            <ECRParamsSection Caption="20 Автономная касса">
                <Parameter Name="206" Type="List"/>
                <Parameter Name="335" Type="List"/>
                <Parameter Name="331" Type="List"/>
                <Parameter Name="333" Type="List"/>
                <Parameter Name="332" Type="Bool"/>
                <Parameter Name="338" Type="Bool"/>
                <Parameter Name="336" Type="Bool"/>
            </ECRParamsSection>
            <ECRParamsSection Caption="21 Диагностика">
                <Parameter Name="297" Type="String" Mask="000.000.000.000;_"/>
                <Parameter Name="365" Type="Number" Min="1" Max="65535"/>
                <Parameter Name="366" Type="Number" Min="0" Max="65535"/>
            </ECRParamsSection>
        </ECRParams>
    </Form>
    <SideControls>
        <Control Name="Ok" Type="Button" Caption="OK" OnClick="Ok"/>
        <Control Name="Cancel" Type="Button" Caption="Отмена" OnClick="Cancel"/>
        <Control Type="VSpacer"/>
        <Control Name="Import" Type="Button" Caption="Импорт" OnClick="ImportECRParams"/>
        <Control Name="Export" Type="Button" Caption="Экспорт" OnClick="ExportECRParams"/>
    </SideControls>
    <Actions>
        <Action Name="Close_Ok" Type="CloseAccept"/>
        <Action Name="Close_Cancel" Type="CloseReject"/>
        <Action Name="ApplyParameters" Type="ApplyParameters"/>
        <Action Name="ExportECRParams" Type="ExportECRParams"/>
        <Action Name="ImportECRParams" Type="ImportECRParams"/>
        <List Name="Ok">ApplyParameters Close_Ok</List>
        <List Name="Cancel">Close_Cancel</List>
        <List Name="ExportECRParams">ExportECRParams</List>
        <List Name="ImportECRParams">ImportECRParams</List>
    </Actions>
</ULVAR_GUI>
)xml";

// The device search.
const char *const search = R"xml(<?xml version="1.0" encoding="UTF-8"?>
<ULVAR_GUI version="1.0">
    <Form Caption="Поиск" OnCreate="OnCreate">
        <Control Name="SearchPage" Type="SearchPage"/>
    </Form>
    <SideControls/>
    <Actions>
        <Action Name="InitSearchPage" Type="InitSearchPageWithUDPPort"/>
        <List Name="OnCreate">InitSearchPage</List>
    </Actions>
</ULVAR_GUI>
)xml";

// The service panel.
const char *const service = R"xml(<?xml version="1.0" encoding="UTF-8"?>
<ULVAR_GUI version="1.0">
    <Form Caption="Сервис" OnCreate="OnCreate">
        <Control Name="ServicePage" Type="ServicePage"/>
    </Form>
    <SideControls/>
    <Actions>
        <Action Name="InitServicePage" Type="InitServicePage"/>
        <List Name="OnCreate">InitServicePage</List>
    </Actions>
</ULVAR_GUI>
)xml";

}  // namespace Pages
}  // namespace Regn
}  // namespace Nox
