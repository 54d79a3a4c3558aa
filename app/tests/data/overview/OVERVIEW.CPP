int wide = term000 + term001 + term002 + term003 + term004 + term005 + term006 + term007 + term008 + term009 + term010 + term011 + term012 + term013 + term014 + term015 + term016 + term017 + term018 + term019 + term020 + term021 + term022 + term023 + term024 + term025 + term026 + term027 + term028 + term029 + term030 + term031 + term032 + term033 + term034 + term035 + term036 + term037 + term038 + term039;

void step000()
{
  run(0);
}

void step001()
{
  run(1);
}

void step002()
{
  run(2);
}

void step003()
{
  run(3);
}

void step004()
{
  run(4);
}

void step005()
{
  run(5);
}

void step006()
{
  run(6);
}

void step007()
{
  run(7);
}

void step008()
{
  run(8);
}

void step009()
{
  run(9);
}

void step010()
{
  run(10);
}

void step011()
{
  run(11);
}

void step012()
{
  run(12);
}

void step013()
{
  run(13);
}

void step014()
{
  run(14);
}

void step015()
{
  run(15);
}

void step016()
{
  run(16);
}

void step017()
{
  run(17);
}

void step018()
{
  run(18);
}

void step019()
{
  run(19);
}

void step020()
{
  run(20);
}

void step021()
{
  run(21);
}

void step022()
{
  run(22);
}

void step023()
{
  run(23);
}

void step024()
{
  run(24);
}

void step025()
{
  run(25);
}

void step026()
{
  run(26);
}

void step027()
{
  run(27);
}

void step028()
{
  run(28);
}

void step029()
{
  run(29);
}

void step030()
{
  run(30);
}

void step031()
{
  run(31);
}

void step032()
{
  run(32);
}

void step033()
{
  run(33);
}

void step034()
{
  run(34);
}

void step035()
{
  run(35);
}

void step036()
{
  run(36);
}

void step037()
{
  run(37);
}

void step038()
{
  run(38);
}

void step039()
{
  run(39);
}

void step040()
{
  run(40);
}

void step041()
{
  run(41);
}

void step042()
{
  run(42);
}

void step043()
{
  run(43);
}

void step044()
{
  run(44);
}

void step045()
{
  run(45);
}

void step046()
{
  run(46);
}

void step047()
{
  run(47);
}

void step048()
{
  run(48);
}

void step049()
{
  run(49);
}

void step050()
{
  run(50);
}

void step051()
{
  run(51);
}

void step052()
{
  run(52);
}

void step053()
{
  run(53);
}

void step054()
{
  run(54);
}

void step055()
{
  run(55);
}

void step056()
{
  run(56);
}

void step057()
{
  run(57);
}

void step058()
{
  run(58);
}

void step059()
{
  run(59);
}

void step060()
{
  run(60);
}

void step061()
{
  run(61);
}

void step062()
{
  run(62);
}

void step063()
{
  run(63);
}

void step064()
{
  run(64);
}

void step065()
{
  run(65);
}

void step066()
{
  run(66);
}

void step067()
{
  run(67);
}

void step068()
{
  run(68);
}

void step069()
{
  run(69);
}

void step070()
{
  run(70);
}

void step071()
{
  run(71);
}

void step072()
{
  run(72);
}

void step073()
{
  run(73);
}

void step074()
{
  run(74);
}

void step075()
{
  run(75);
}

void step076()
{
  run(76);
}

void step077()
{
  run(77);
}

void step078()
{
  run(78);
}

void step079()
{
  run(79);
}

void step080()
{
  run(80);
}

void step081()
{
  run(81);
}

void step082()
{
  run(82);
}

void step083()
{
  run(83);
}

void step084()
{
  run(84);
}

void step085()
{
  run(85);
}

void step086()
{
  run(86);
}

void step087()
{
  run(87);
}

void step088()
{
  run(88);
}

void step089()
{
  run(89);
}

void step090()
{
  run(90);
}

void step091()
{
  run(91);
}

void step092()
{
  run(92);
}

void step093()
{
  run(93);
}

void step094()
{
  run(94);
}

void step095()
{
  run(95);
}

void step096()
{
  run(96);
}

void step097()
{
  run(97);
}

void step098()
{
  run(98);
}

void step099()
{
  run(99);
}

void step100()
{
  run(100);
}

void step101()
{
  run(101);
}

void step102()
{
  run(102);
}

void step103()
{
  run(103);
}

void step104()
{
  run(104);
}

void step105()
{
  run(105);
}

void step106()
{
  run(106);
}

void step107()
{
  run(107);
}

void step108()
{
  run(108);
}

void step109()
{
  run(109);
}

void step110()
{
  run(110);
}

void step111()
{
  run(111);
}

void step112()
{
  run(112);
}

void step113()
{
  run(113);
}

void step114()
{
  run(114);
}

void step115()
{
  run(115);
}

void step116()
{
  run(116);
}

void step117()
{
  run(117);
}

void step118()
{
  run(118);
}

void step119()
{
  run(119);
}

void step120()
{
  run(120);
}

void step121()
{
  run(121);
}

void step122()
{
  run(122);
}

void step123()
{
  run(123);
}

void step124()
{
  run(124);
}

void step125()
{
  run(125);
}

void step126()
{
  run(126);
}

void step127()
{
  run(127);
}

void step128()
{
  run(128);
}

void step129()
{
  run(129);
}

void step130()
{
  run(130);
}

void step131()
{
  run(131);
}

void step132()
{
  run(132);
}

void step133()
{
  run(133);
}

void step134()
{
  run(134);
}

void step135()
{
  run(135);
}

void step136()
{
  run(136);
}

void step137()
{
  run(137);
}

void step138()
{
  run(138);
}

void step139()
{
  run(139);
}

void step140()
{
  run(140);
}

void step141()
{
  run(141);
}

void step142()
{
  run(142);
}

void step143()
{
  run(143);
}

void step144()
{
  run(144);
}

void step145()
{
  run(145);
}

void step146()
{
  run(146);
}

void step147()
{
  run(147);
}

void step148()
{
  run(148);
}

void step149()
{
  run(149);
}
