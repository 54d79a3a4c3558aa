#ifdef __cplusplus
extern "C" {
#endif

    /** Group. */
    /**
       Item 0 of the list of items.
    */
    int item_0(int value);
    /**
       Item 1 of the list of items.
    */
    int item_1(int value);
    /**
       Item 2 of the list of items.
    */
    int item_2(int value);
    /**
       Item 3 of the list of items.
    */
    int item_3(int value);
    /**
       Item 4 of the list of items.
    */
    int item_4(int value);
    /**
       Item 5 of the list of items.
    */
    int item_5(int value);
    /**
       Item 6 of the list of items.
    */
    int item_6(int value);
    /**
       Item 7 of the list of items.
    */
    int item_7(int value);
    /**
       Item 8 of the list of items.
    */
    int item_8(int value);
    /**
       Item 9 of the list of items.
    */
    int item_9(int value);
    /**
       Item 10 of the list of items.
    */
    int item_10(int value);
    /**
       Item 11 of the list of items.
    */
    int item_11(int value);
    /**
       Item 12 of the list of items.
    */
    int item_12(int value);
    /**
       Item 13 of the list of items.
    */
    int item_13(int value);
    /**
       Item 14 of the list of items.
    */
    int item_14(int value);
    /**
       Item 15 of the list of items.
    */
    int item_15(int value);
    /**
       Item 16 of the list of items.
    */
    int item_16(int value);
    /**
       Item 17 of the list of items.
    */
    int item_17(int value);
    /**
       Item 18 of the list of items.
    */
    int item_18(int value);
    /**
       Item 19 of the list of items.
    */
    int item_19(int value);
    /**
       Item 20 of the list of items.
    */
    int item_20(int value);
    /**
       Item 21 of the list of items.
    */
    int item_21(int value);
    /**
       Item 22 of the list of items.
    */
    int item_22(int value);
    /**
       Item 23 of the list of items.
    */
    int item_23(int value);
    /**
       Item 24 of the list of items.
    */
    int item_24(int value);
    /**
       Item 25 of the list of items.
    */
    int item_25(int value);
    /**
       Item 26 of the list of items.
    */
    int item_26(int value);
    /**
       Item 27 of the list of items.
    */
    int item_27(int value);
    /**
       Item 28 of the list of items.
    */
    int item_28(int value);
    /**
       Item 29 of the list of items.
    */
    int item_29(int value);
    /**
       Item 30 of the list of items.
    */
    int item_30(int value);
    /**
       Item 31 of the list of items.
    */
    int item_31(int value);
    /**
       Item 32 of the list of items.
    */
    int item_32(int value);
    /**
       Item 33 of the list of items.
    */
    int item_33(int value);
    /**
       Item 34 of the list of items.
    */
    int item_34(int value);
    /**
       Item 35 of the list of items.
    */
    int item_35(int value);
    /**
       Item 36 of the list of items.
    */
    int item_36(int value);
    /**
       Item 37 of the list of items.
    */
    int item_37(int value);
    /**
       Item 38 of the list of items.
    */
    int item_38(int value);
    /**
       Item 39 of the list of items.
    */
    int item_39(int value);
    /**
       Item 40 of the list of items.
    */
    int item_40(int value);
    /**
       Item 41 of the list of items.
    */
    int item_41(int value);
    /**
       Item 42 of the list of items.
    */
    int item_42(int value);
    /**
       Item 43 of the list of items.
    */
    int item_43(int value);
    /**
       Item 44 of the list of items.
    */
    int item_44(int value);
    /**
       Item 45 of the list of items.
    */
    int item_45(int value);
    /**
       Item 46 of the list of items.
    */
    int item_46(int value);
    /**
       Item 47 of the list of items.
    */
    int item_47(int value);
    /**
       Item 48 of the list of items.
    */
    int item_48(int value);
    /**
       Item 49 of the list of items.
    */
    int item_49(int value);
    /**
       Item 50 of the list of items.
    */
    int item_50(int value);
    /**
       Item 51 of the list of items.
    */
    int item_51(int value);
    /**
       Item 52 of the list of items.
    */
    int item_52(int value);
    /**
       Item 53 of the list of items.
    */
    int item_53(int value);
    /**
       Item 54 of the list of items.
    */
    int item_54(int value);
    /**
       Item 55 of the list of items.
    */
    int item_55(int value);
    /**
       Item 56 of the list of items.
    */
    int item_56(int value);
    /**
       Item 57 of the list of items.
    */
    int item_57(int value);
    /**
       Item 58 of the list of items.
    */
    int item_58(int value);
    /**
       Item 59 of the list of items.
    */
    int item_59(int value);
    /**
       Item 60 of the list of items.
    */
    int item_60(int value);
    /**
       Item 61 of the list of items.
    */
    int item_61(int value);
    /**
       Item 62 of the list of items.
    */
    int item_62(int value);
    /**
       Item 63 of the list of items.
    */
    int item_63(int value);
    /**
       Item 64 of the list of items.
    */
    int item_64(int value);
    /**
       Item 65 of the list of items.
    */
    int item_65(int value);
    /**
       Item 66 of the list of items.
    */
    int item_66(int value);
    /**
       Item 67 of the list of items.
    */
    int item_67(int value);
    /**
       Item 68 of the list of items.
    */
    int item_68(int value);
    /**
       Item 69 of the list of items.
    */
    int item_69(int value);
    /**
       Item 70 of the list of items.
    */
    int item_70(int value);
    /**
       Item 71 of the list of items.
    */
    int item_71(int value);
    /**
       Item 72 of the list of items.
    */
    int item_72(int value);
    /**
       Item 73 of the list of items.
    */
    int item_73(int value);
    /**
       Item 74 of the list of items.
    */
    int item_74(int value);
    /**
       Item 75 of the list of items.
    */
    int item_75(int value);
    /**
       Item 76 of the list of items.
    */
    int item_76(int value);
    /**
       Item 77 of the list of items.
    */
    int item_77(int value);
    /**
       Item 78 of the list of items.
    */
    int item_78(int value);
    /**
       Item 79 of the list of items.
    */
    int item_79(int value);
    /**
       Item 80 of the list of items.
    */
    int item_80(int value);
    /**
       Item 81 of the list of items.
    */
    int item_81(int value);
    /**
       Item 82 of the list of items.
    */
    int item_82(int value);
    /**
       Item 83 of the list of items.
    */
    int item_83(int value);
    /**
       Item 84 of the list of items.
    */
    int item_84(int value);
    /**
       Item 85 of the list of items.
    */
    int item_85(int value);
    /**
       Item 86 of the list of items.
    */
    int item_86(int value);
    /**
       Item 87 of the list of items.
    */
    int item_87(int value);
    /**
       Item 88 of the list of items.
    */
    int item_88(int value);
    /**
       Item 89 of the list of items.
    */
    int item_89(int value);
    /**
       Item 90 of the list of items.
    */
    int item_90(int value);
    /**
       Item 91 of the list of items.
    */
    int item_91(int value);
    /**
       Item 92 of the list of items.
    */
    int item_92(int value);
    /**
       Item 93 of the list of items.
    */
    int item_93(int value);
    /**
       Item 94 of the list of items.
    */
    int item_94(int value);
    /**
       Item 95 of the list of items.
    */
    int item_95(int value);
    /**
       Item 96 of the list of items.
    */
    int item_96(int value);
    /**
       Item 97 of the list of items.
    */
    int item_97(int value);
    /**
       Item 98 of the list of items.
    */
    int item_98(int value);
    /**
       Item 99 of the list of items.
    */
    int item_99(int value);
    /**
       Item 100 of the list of items.
    */
    int item_100(int value);
    /**
       Item 101 of the list of items.
    */
    int item_101(int value);
    /**
       Item 102 of the list of items.
    */
    int item_102(int value);
    /**
       Item 103 of the list of items.
    */
    int item_103(int value);
    /**
       Item 104 of the list of items.
    */
    int item_104(int value);
    /**
       Item 105 of the list of items.
    */
    int item_105(int value);
    /**
       Item 106 of the list of items.
    */
    int item_106(int value);
    /**
       Item 107 of the list of items.
    */
    int item_107(int value);
    /**
       Item 108 of the list of items.
    */
    int item_108(int value);
    /**
       Item 109 of the list of items.
    */
    int item_109(int value);
    /**
       Item 110 of the list of items.
    */
    int item_110(int value);
    /**
       Item 111 of the list of items.
    */
    int item_111(int value);
    /**
       Item 112 of the list of items.
    */
    int item_112(int value);
    /**
       Item 113 of the list of items.
    */
    int item_113(int value);
    /**
       Item 114 of the list of items.
    */
    int item_114(int value);
    /**
       Item 115 of the list of items.
    */
    int item_115(int value);
    /**
       Item 116 of the list of items.
    */
    int item_116(int value);
    /**
       Item 117 of the list of items.
    */
    int item_117(int value);
    /**
       Item 118 of the list of items.
    */
    int item_118(int value);
    /**
       Item 119 of the list of items.
    */
    int item_119(int value);
    /**
       Item 120 of the list of items.
    */
    int item_120(int value);
    /**
       Item 121 of the list of items.
    */
    int item_121(int value);
    /**
       Item 122 of the list of items.
    */
    int item_122(int value);
    /**
       Item 123 of the list of items.
    */
    int item_123(int value);
    /**
       Item 124 of the list of items.
    */
    int item_124(int value);
    /**
       Item 125 of the list of items.
    */
    int item_125(int value);
    /**
       Item 126 of the list of items.
    */
    int item_126(int value);
    /**
       Item 127 of the list of items.
    */
    int item_127(int value);
    /**
       Item 128 of the list of items.
    */
    int item_128(int value);
    /**
       Item 129 of the list of items.
    */
    int item_129(int value);
    /**
       Item 130 of the list of items.
    */
    int item_130(int value);
    /**
       Item 131 of the list of items.
    */
    int item_131(int value);
    /**
       Item 132 of the list of items.
    */
    int item_132(int value);
    /**
       Item 133 of the list of items.
    */
    int item_133(int value);
    /**
       Item 134 of the list of items.
    */
    int item_134(int value);
    /**
       Item 135 of the list of items.
    */
    int item_135(int value);
    /**
       Item 136 of the list of items.
    */
    int item_136(int value);
    /**
       Item 137 of the list of items.
    */
    int item_137(int value);
    /**
       Item 138 of the list of items.
    */
    int item_138(int value);
    /**
       Item 139 of the list of items.
    */
    int item_139(int value);
    /**
       Item 140 of the list of items.
    */
    int item_140(int value);
    /**
       Item 141 of the list of items.
    */
    int item_141(int value);
    /**
       Item 142 of the list of items.
    */
    int item_142(int value);
    /**
       Item 143 of the list of items.
    */
    int item_143(int value);
    /**
       Item 144 of the list of items.
    */
    int item_144(int value);
    /**
       Item 145 of the list of items.
    */
    int item_145(int value);
    /**
       Item 146 of the list of items.
    */
    int item_146(int value);
    /**
       Item 147 of the list of items.
    */
    int item_147(int value);
    /**
       Item 148 of the list of items.
    */
    int item_148(int value);
    /**
       Item 149 of the list of items.
    */
    int item_149(int value);
    /**
       Item 150 of the list of items.
    */
    int item_150(int value);
    /**
       Item 151 of the list of items.
    */
    int item_151(int value);
    /**
       Item 152 of the list of items.
    */
    int item_152(int value);
    /**
       Item 153 of the list of items.
    */
    int item_153(int value);
    /**
       Item 154 of the list of items.
    */
    int item_154(int value);
    /**
       Item 155 of the list of items.
    */
    int item_155(int value);
    /**
       Item 156 of the list of items.
    */
    int item_156(int value);
    /**
       Item 157 of the list of items.
    */
    int item_157(int value);
    /**
       Item 158 of the list of items.
    */
    int item_158(int value);
    /**
       Item 159 of the list of items.
    */
    int item_159(int value);
    /**
       Item 160 of the list of items.
    */
    int item_160(int value);
    /**
       Item 161 of the list of items.
    */
    int item_161(int value);
    /**
       Item 162 of the list of items.
    */
    int item_162(int value);
    /**
       Item 163 of the list of items.
    */
    int item_163(int value);
    /**
       Item 164 of the list of items.
    */
    int item_164(int value);
    /**
       Item 165 of the list of items.
    */
    int item_165(int value);
    /**
       Item 166 of the list of items.
    */
    int item_166(int value);
    /**
       Item 167 of the list of items.
    */
    int item_167(int value);
    /**
       Item 168 of the list of items.
    */
    int item_168(int value);
    /**
       Item 169 of the list of items.
    */
    int item_169(int value);
    /**
       Item 170 of the list of items.
    */
    int item_170(int value);
    /**
       Item 171 of the list of items.
    */
    int item_171(int value);
    /**
       Item 172 of the list of items.
    */
    int item_172(int value);
    /**
       Item 173 of the list of items.
    */
    int item_173(int value);
    /**
       Item 174 of the list of items.
    */
    int item_174(int value);
    /**
       Item 175 of the list of items.
    */
    int item_175(int value);
    /**
       Item 176 of the list of items.
    */
    int item_176(int value);
    /**
       Item 177 of the list of items.
    */
    int item_177(int value);
    /**
       Item 178 of the list of items.
    */
    int item_178(int value);
    /**
       Item 179 of the list of items.
    */
    int item_179(int value);
    /**
       Item 180 of the list of items.
    */
    int item_180(int value);
    /**
       Item 181 of the list of items.
    */
    int item_181(int value);
    /**
       Item 182 of the list of items.
    */
    int item_182(int value);
    /**
       Item 183 of the list of items.
    */
    int item_183(int value);
    /**
       Item 184 of the list of items.
    */
    int item_184(int value);
    /**
       Item 185 of the list of items.
    */
    int item_185(int value);
    /**
       Item 186 of the list of items.
    */
    int item_186(int value);
    /**
       Item 187 of the list of items.
    */
    int item_187(int value);
    /**
       Item 188 of the list of items.
    */
    int item_188(int value);
    /**
       Item 189 of the list of items.
    */
    int item_189(int value);
    /**
       Item 190 of the list of items.
    */
    int item_190(int value);
    /**
       Item 191 of the list of items.
    */
    int item_191(int value);
    /**
       Item 192 of the list of items.
    */
    int item_192(int value);
    /**
       Item 193 of the list of items.
    */
    int item_193(int value);
    /**
       Item 194 of the list of items.
    */
    int item_194(int value);
    /**
       Item 195 of the list of items.
    */
    int item_195(int value);
    /**
       Item 196 of the list of items.
    */
    int item_196(int value);
    /**
       Item 197 of the list of items.
    */
    int item_197(int value);
    /**
       Item 198 of the list of items.
    */
    int item_198(int value);
    /**
       Item 199 of the list of items.
    */
    int item_199(int value);
    /**
       Item 200 of the list of items.
    */
    int item_200(int value);
    /**
       Item 201 of the list of items.
    */
    int item_201(int value);
    /**
       Item 202 of the list of items.
    */
    int item_202(int value);
    /**
       Item 203 of the list of items.
    */
    int item_203(int value);
    /**
       Item 204 of the list of items.
    */
    int item_204(int value);
    /**
       Item 205 of the list of items.
    */
    int item_205(int value);
    /**
       Item 206 of the list of items.
    */
    int item_206(int value);
    /**
       Item 207 of the list of items.
    */
    int item_207(int value);
    /**
       Item 208 of the list of items.
    */
    int item_208(int value);
    /**
       Item 209 of the list of items.
    */
    int item_209(int value);
    /**
       Item 210 of the list of items.
    */
    int item_210(int value);
    /**
       Item 211 of the list of items.
    */
    int item_211(int value);
    /**
       Item 212 of the list of items.
    */
    int item_212(int value);
    /**
       Item 213 of the list of items.
    */
    int item_213(int value);
    /**
       Item 214 of the list of items.
    */
    int item_214(int value);
    /**
       Item 215 of the list of items.
    */
    int item_215(int value);
    /**
       Item 216 of the list of items.
    */
    int item_216(int value);
    /**
       Item 217 of the list of items.
    */
    int item_217(int value);
    /**
       Item 218 of the list of items.
    */
    int item_218(int value);
    /**
       Item 219 of the list of items.
    */
    int item_219(int value);
    /**
       Item 220 of the list of items.
    */
    int item_220(int value);
    /**
       Item 221 of the list of items.
    */
    int item_221(int value);
    /**
       Item 222 of the list of items.
    */
    int item_222(int value);
    /**
       Item 223 of the list of items.
    */
    int item_223(int value);
    /**
       Item 224 of the list of items.
    */
    int item_224(int value);
    /**
       Item 225 of the list of items.
    */
    int item_225(int value);
    /**
       Item 226 of the list of items.
    */
    int item_226(int value);
    /**
       Item 227 of the list of items.
    */
    int item_227(int value);
    /**
       Item 228 of the list of items.
    */
    int item_228(int value);
    /**
       Item 229 of the list of items.
    */
    int item_229(int value);
    /**
       Item 230 of the list of items.
    */
    int item_230(int value);
    /**
       Item 231 of the list of items.
    */
    int item_231(int value);
    /**
       Item 232 of the list of items.
    */
    int item_232(int value);
    /**
       Item 233 of the list of items.
    */
    int item_233(int value);
    /**
       Item 234 of the list of items.
    */
    int item_234(int value);
    /**
       Item 235 of the list of items.
    */
    int item_235(int value);
    /**
       Item 236 of the list of items.
    */
    int item_236(int value);
    /**
       Item 237 of the list of items.
    */
    int item_237(int value);
    /**
       Item 238 of the list of items.
    */
    int item_238(int value);
    /**
       Item 239 of the list of items.
    */
    int item_239(int value);
    /**
       Item 240 of the list of items.
    */
    int item_240(int value);
    /**
       Item 241 of the list of items.
    */
    int item_241(int value);
    /**
       Item 242 of the list of items.
    */
    int item_242(int value);
    /**
       Item 243 of the list of items.
    */
    int item_243(int value);
    /**
       Item 244 of the list of items.
    */
    int item_244(int value);
    /**
       Item 245 of the list of items.
    */
    int item_245(int value);
    /**
       Item 246 of the list of items.
    */
    int item_246(int value);
    /**
       Item 247 of the list of items.
    */
    int item_247(int value);
    /**
       Item 248 of the list of items.
    */
    int item_248(int value);
    /**
       Item 249 of the list of items.
    */
    int item_249(int value);
    /**
       Item 250 of the list of items.
    */
    int item_250(int value);
    /**
       Item 251 of the list of items.
    */
    int item_251(int value);
    /**
       Item 252 of the list of items.
    */
    int item_252(int value);
    /**
       Item 253 of the list of items.
    */
    int item_253(int value);
    /**
       Item 254 of the list of items.
    */
    int item_254(int value);
    /**
       Item 255 of the list of items.
    */
    int item_255(int value);
    /**
       Item 256 of the list of items.
    */
    int item_256(int value);
    /**
       Item 257 of the list of items.
    */
    int item_257(int value);
    /**
       Item 258 of the list of items.
    */
    int item_258(int value);
    /**
       Item 259 of the list of items.
    */
    int item_259(int value);
    /**
       Item 260 of the list of items.
    */
    int item_260(int value);
    /**
       Item 261 of the list of items.
    */
    int item_261(int value);
    /**
       Item 262 of the list of items.
    */
    int item_262(int value);
    /**
       Item 263 of the list of items.
    */
    int item_263(int value);
    /**
       Item 264 of the list of items.
    */
    int item_264(int value);
    /**
       Item 265 of the list of items.
    */
    int item_265(int value);
    /**
       Item 266 of the list of items.
    */
    int item_266(int value);
    /**
       Item 267 of the list of items.
    */
    int item_267(int value);
    /**
       Item 268 of the list of items.
    */
    int item_268(int value);
    /**
       Item 269 of the list of items.
    */
    int item_269(int value);
    /**
       Item 270 of the list of items.
    */
    int item_270(int value);
    /**
       Item 271 of the list of items.
    */
    int item_271(int value);
    /**
       Item 272 of the list of items.
    */
    int item_272(int value);
    /**
       Item 273 of the list of items.
    */
    int item_273(int value);
    /**
       Item 274 of the list of items.
    */
    int item_274(int value);
    /**
       Item 275 of the list of items.
    */
    int item_275(int value);
    /**
       Item 276 of the list of items.
    */
    int item_276(int value);
    /**
       Item 277 of the list of items.
    */
    int item_277(int value);
    /**
       Item 278 of the list of items.
    */
    int item_278(int value);
    /**
       Item 279 of the list of items.
    */
    int item_279(int value);
    /**
       Item 280 of the list of items.
    */
    int item_280(int value);
    /**
       Item 281 of the list of items.
    */
    int item_281(int value);
    /**
       Item 282 of the list of items.
    */
    int item_282(int value);
    /**
       Item 283 of the list of items.
    */
    int item_283(int value);
    /**
       Item 284 of the list of items.
    */
    int item_284(int value);
    /**
       Item 285 of the list of items.
    */
    int item_285(int value);
    /**
       Item 286 of the list of items.
    */
    int item_286(int value);
    /**
       Item 287 of the list of items.
    */
    int item_287(int value);
    /**
       Item 288 of the list of items.
    */
    int item_288(int value);
    /**
       Item 289 of the list of items.
    */
    int item_289(int value);
    /**
       Item 290 of the list of items.
    */
    int item_290(int value);
    /**
       Item 291 of the list of items.
    */
    int item_291(int value);
    /**
       Item 292 of the list of items.
    */
    int item_292(int value);
    /**
       Item 293 of the list of items.
    */
    int item_293(int value);
    /**
       Item 294 of the list of items.
    */
    int item_294(int value);
    /**
       Item 295 of the list of items.
    */
    int item_295(int value);
    /**
       Item 296 of the list of items.
    */
    int item_296(int value);
    /**
       Item 297 of the list of items.
    */
    int item_297(int value);
    /**
       Item 298 of the list of items.
    */
    int item_298(int value);
    /**
       Item 299 of the list of items.
    */
    int item_299(int value);
    /**
       Item 300 of the list of items.
    */
    int item_300(int value);
    /**
       Item 301 of the list of items.
    */
    int item_301(int value);
    /**
       Item 302 of the list of items.
    */
    int item_302(int value);
    /**
       Item 303 of the list of items.
    */
    int item_303(int value);
    /**
       Item 304 of the list of items.
    */
    int item_304(int value);
    /**
       Item 305 of the list of items.
    */
    int item_305(int value);
    /**
       Item 306 of the list of items.
    */
    int item_306(int value);
    /**
       Item 307 of the list of items.
    */
    int item_307(int value);
    /**
       Item 308 of the list of items.
    */
    int item_308(int value);
    /**
       Item 309 of the list of items.
    */
    int item_309(int value);
    /**
       Item 310 of the list of items.
    */
    int item_310(int value);
    /**
       Item 311 of the list of items.
    */
    int item_311(int value);
    /**
       Item 312 of the list of items.
    */
    int item_312(int value);
    /**
       Item 313 of the list of items.
    */
    int item_313(int value);
    /**
       Item 314 of the list of items.
    */
    int item_314(int value);
    /**
       Item 315 of the list of items.
    */
    int item_315(int value);
    /**
       Item 316 of the list of items.
    */
    int item_316(int value);
    /**
       Item 317 of the list of items.
    */
    int item_317(int value);
    /**
       Item 318 of the list of items.
    */
    int item_318(int value);
    /**
       Item 319 of the list of items.
    */
    int item_319(int value);
    /**
       Item 320 of the list of items.
    */
    int item_320(int value);
    /**
       Item 321 of the list of items.
    */
    int item_321(int value);
    /**
       Item 322 of the list of items.
    */
    int item_322(int value);
    /**
       Item 323 of the list of items.
    */
    int item_323(int value);
    /**
       Item 324 of the list of items.
    */
    int item_324(int value);
    /**
       Item 325 of the list of items.
    */
    int item_325(int value);
    /**
       Item 326 of the list of items.
    */
    int item_326(int value);
    /**
       Item 327 of the list of items.
    */
    int item_327(int value);
    /**
       Item 328 of the list of items.
    */
    int item_328(int value);
    /**
       Item 329 of the list of items.
    */
    int item_329(int value);
    /**
       Item 330 of the list of items.
    */
    int item_330(int value);
    /**
       Item 331 of the list of items.
    */
    int item_331(int value);
    /**
       Item 332 of the list of items.
    */
    int item_332(int value);
    /**
       Item 333 of the list of items.
    */
    int item_333(int value);
    /**
       Item 334 of the list of items.
    */
    int item_334(int value);
    /**
       Item 335 of the list of items.
    */
    int item_335(int value);
    /**
       Item 336 of the list of items.
    */
    int item_336(int value);
    /**
       Item 337 of the list of items.
    */
    int item_337(int value);
    /**
       Item 338 of the list of items.
    */
    int item_338(int value);
    /**
       Item 339 of the list of items.
    */
    int item_339(int value);
    /**
       Item 340 of the list of items.
    */
    int item_340(int value);
    /**
       Item 341 of the list of items.
    */
    int item_341(int value);
    /**
       Item 342 of the list of items.
    */
    int item_342(int value);
    /**
       Item 343 of the list of items.
    */
    int item_343(int value);
    /**
       Item 344 of the list of items.
    */
    int item_344(int value);
    /**
       Item 345 of the list of items.
    */
    int item_345(int value);
    /**
       Item 346 of the list of items.
    */
    int item_346(int value);
    /**
       Item 347 of the list of items.
    */
    int item_347(int value);
    /**
       Item 348 of the list of items.
    */
    int item_348(int value);
    /**
       Item 349 of the list of items.
    */
    int item_349(int value);
    /**
       Item 350 of the list of items.
    */
    int item_350(int value);
    /**
       Item 351 of the list of items.
    */
    int item_351(int value);
    /**
       Item 352 of the list of items.
    */
    int item_352(int value);
    /**
       Item 353 of the list of items.
    */
    int item_353(int value);
    /**
       Item 354 of the list of items.
    */
    int item_354(int value);
    /**
       Item 355 of the list of items.
    */
    int item_355(int value);
    /**
       Item 356 of the list of items.
    */
    int item_356(int value);
    /**
       Item 357 of the list of items.
    */
    int item_357(int value);
    /**
       Item 358 of the list of items.
    */
    int item_358(int value);
    /**
       Item 359 of the list of items.
    */
    int item_359(int value);
    /**
       Item 360 of the list of items.
    */
    int item_360(int value);
    /**
       Item 361 of the list of items.
    */
    int item_361(int value);
    /**
       Item 362 of the list of items.
    */
    int item_362(int value);
    /**
       Item 363 of the list of items.
    */
    int item_363(int value);
    /**
       Item 364 of the list of items.
    */
    int item_364(int value);
    /**
       Item 365 of the list of items.
    */
    int item_365(int value);
    /**
       Item 366 of the list of items.
    */
    int item_366(int value);
    /**
       Item 367 of the list of items.
    */
    int item_367(int value);
    /**
       Item 368 of the list of items.
    */
    int item_368(int value);
    /**
       Item 369 of the list of items.
    */
    int item_369(int value);
    /**
       Item 370 of the list of items.
    */
    int item_370(int value);
    /**
       Item 371 of the list of items.
    */
    int item_371(int value);
    /**
       Item 372 of the list of items.
    */
    int item_372(int value);
    /**
       Item 373 of the list of items.
    */
    int item_373(int value);
    /**
       Item 374 of the list of items.
    */
    int item_374(int value);
    /**
       Item 375 of the list of items.
    */
    int item_375(int value);
    /**
       Item 376 of the list of items.
    */
    int item_376(int value);
    /**
       Item 377 of the list of items.
    */
    int item_377(int value);
    /**
       Item 378 of the list of items.
    */
    int item_378(int value);
    /**
       Item 379 of the list of items.
    */
    int item_379(int value);
    /**
       Item 380 of the list of items.
    */
    int item_380(int value);
    /**
       Item 381 of the list of items.
    */
    int item_381(int value);
    /**
       Item 382 of the list of items.
    */
    int item_382(int value);
    /**
       Item 383 of the list of items.
    */
    int item_383(int value);
    /**
       Item 384 of the list of items.
    */
    int item_384(int value);
    /**
       Item 385 of the list of items.
    */
    int item_385(int value);
    /**
       Item 386 of the list of items.
    */
    int item_386(int value);
    /**
       Item 387 of the list of items.
    */
    int item_387(int value);
    /**
       Item 388 of the list of items.
    */
    int item_388(int value);
    /**
       Item 389 of the list of items.
    */
    int item_389(int value);
    /**
       Item 390 of the list of items.
    */
    int item_390(int value);
    /**
       Item 391 of the list of items.
    */
    int item_391(int value);
    /**
       Item 392 of the list of items.
    */
    int item_392(int value);
    /**
       Item 393 of the list of items.
    */
    int item_393(int value);
    /**
       Item 394 of the list of items.
    */
    int item_394(int value);
    /**
       Item 395 of the list of items.
    */
    int item_395(int value);
    /**
       Item 396 of the list of items.
    */
    int item_396(int value);
    /**
       Item 397 of the list of items.
    */
    int item_397(int value);
    /**
       Item 398 of the list of items.
    */
    int item_398(int value);
    /**
       Item 399 of the list of items.
    */
    int item_399(int value);
    /**
       Item 400 of the list of items.
    */
    int item_400(int value);
    /**
       Item 401 of the list of items.
    */
    int item_401(int value);
    /**
       Item 402 of the list of items.
    */
    int item_402(int value);
    /**
       Item 403 of the list of items.
    */
    int item_403(int value);
    /**
       Item 404 of the list of items.
    */
    int item_404(int value);
    /**
       Item 405 of the list of items.
    */
    int item_405(int value);
    /**
       Item 406 of the list of items.
    */
    int item_406(int value);
    /**
       Item 407 of the list of items.
    */
    int item_407(int value);
    /**
       Item 408 of the list of items.
    */
    int item_408(int value);
    /**
       Item 409 of the list of items.
    */
    int item_409(int value);
    /**
       Item 410 of the list of items.
    */
    int item_410(int value);
    /**
       Item 411 of the list of items.
    */
    int item_411(int value);
    /**
       Item 412 of the list of items.
    */
    int item_412(int value);
    /**
       Item 413 of the list of items.
    */
    int item_413(int value);
    /**
       Item 414 of the list of items.
    */
    int item_414(int value);
    /**
       Item 415 of the list of items.
    */
    int item_415(int value);
    /**
       Item 416 of the list of items.
    */
    int item_416(int value);
    /**
       Item 417 of the list of items.
    */
    int item_417(int value);
    /**
       Item 418 of the list of items.
    */
    int item_418(int value);
    /**
       Item 419 of the list of items.
    */
    int item_419(int value);
    /**
       Item 420 of the list of items.
    */
    int item_420(int value);
    /**
       Item 421 of the list of items.
    */
    int item_421(int value);
    /**
       Item 422 of the list of items.
    */
    int item_422(int value);
    /**
       Item 423 of the list of items.
    */
    int item_423(int value);
    /**
       Item 424 of the list of items.
    */
    int item_424(int value);
    /**
       Item 425 of the list of items.
    */
    int item_425(int value);
    /**
       Item 426 of the list of items.
    */
    int item_426(int value);
    /**
       Item 427 of the list of items.
    */
    int item_427(int value);
    /**
       Item 428 of the list of items.
    */
    int item_428(int value);
    /**
       Item 429 of the list of items.
    */
    int item_429(int value);
    /**
       Item 430 of the list of items.
    */
    int item_430(int value);
    /**
       Item 431 of the list of items.
    */
    int item_431(int value);
    /**
       Item 432 of the list of items.
    */
    int item_432(int value);
    /**
       Item 433 of the list of items.
    */
    int item_433(int value);
    /**
       Item 434 of the list of items.
    */
    int item_434(int value);
    /**
       Item 435 of the list of items.
    */
    int item_435(int value);
    /**
       Item 436 of the list of items.
    */
    int item_436(int value);
    /**
       Item 437 of the list of items.
    */
    int item_437(int value);
    /**
       Item 438 of the list of items.
    */
    int item_438(int value);
    /**
       Item 439 of the list of items.
    */
    int item_439(int value);
    /**
       Item 440 of the list of items.
    */
    int item_440(int value);
    /**
       Item 441 of the list of items.
    */
    int item_441(int value);
    /**
       Item 442 of the list of items.
    */
    int item_442(int value);
    /**
       Item 443 of the list of items.
    */
    int item_443(int value);
    /**
       Item 444 of the list of items.
    */
    int item_444(int value);
    /**
       Item 445 of the list of items.
    */
    int item_445(int value);
    /**
       Item 446 of the list of items.
    */
    int item_446(int value);
    /**
       Item 447 of the list of items.
    */
    int item_447(int value);
    /**
       Item 448 of the list of items.
    */
    int item_448(int value);
    /**
       Item 449 of the list of items.
    */
    int item_449(int value);
    /**
       Item 450 of the list of items.
    */
    int item_450(int value);
    /**
       Item 451 of the list of items.
    */
    int item_451(int value);
    /**
       Item 452 of the list of items.
    */
    int item_452(int value);
    /**
       Item 453 of the list of items.
    */
    int item_453(int value);
    /**
       Item 454 of the list of items.
    */
    int item_454(int value);
    /**
       Item 455 of the list of items.
    */
    int item_455(int value);
    /**
       Item 456 of the list of items.
    */
    int item_456(int value);
    /**
       Item 457 of the list of items.
    */
    int item_457(int value);
    /**
       Item 458 of the list of items.
    */
    int item_458(int value);
    /**
       Item 459 of the list of items.
    */
    int item_459(int value);
    /**
       Item 460 of the list of items.
    */
    int item_460(int value);
    /**
       Item 461 of the list of items.
    */
    int item_461(int value);
    /**
       Item 462 of the list of items.
    */
    int item_462(int value);
    /**
       Item 463 of the list of items.
    */
    int item_463(int value);
    /**
       Item 464 of the list of items.
    */
    int item_464(int value);
    /**
       Item 465 of the list of items.
    */
    int item_465(int value);
    /**
       Item 466 of the list of items.
    */
    int item_466(int value);
    /**
       Item 467 of the list of items.
    */
    int item_467(int value);
    /**
       Item 468 of the list of items.
    */
    int item_468(int value);
    /**
       Item 469 of the list of items.
    */
    int item_469(int value);
    /**
       Item 470 of the list of items.
    */
    int item_470(int value);
    /**
       Item 471 of the list of items.
    */
    int item_471(int value);
    /**
       Item 472 of the list of items.
    */
    int item_472(int value);
    /**
       Item 473 of the list of items.
    */
    int item_473(int value);
    /**
       Item 474 of the list of items.
    */
    int item_474(int value);
    /**
       Item 475 of the list of items.
    */
    int item_475(int value);
    /**
       Item 476 of the list of items.
    */
    int item_476(int value);
    /**
       Item 477 of the list of items.
    */
    int item_477(int value);
    /**
       Item 478 of the list of items.
    */
    int item_478(int value);
    /**
       Item 479 of the list of items.
    */
    int item_479(int value);
    /**
       Item 480 of the list of items.
    */
    int item_480(int value);
    /**
       Item 481 of the list of items.
    */
    int item_481(int value);
    /**
       Item 482 of the list of items.
    */
    int item_482(int value);
    /**
       Item 483 of the list of items.
    */
    int item_483(int value);
    /**
       Item 484 of the list of items.
    */
    int item_484(int value);
    /**
       Item 485 of the list of items.
    */
    int item_485(int value);
    /**
       Item 486 of the list of items.
    */
    int item_486(int value);
    /**
       Item 487 of the list of items.
    */
    int item_487(int value);
    /**
       Item 488 of the list of items.
    */
    int item_488(int value);
    /**
       Item 489 of the list of items.
    */
    int item_489(int value);
    /**
       Item 490 of the list of items.
    */
    int item_490(int value);
    /**
       Item 491 of the list of items.
    */
    int item_491(int value);
    /**
       Item 492 of the list of items.
    */
    int item_492(int value);
    /**
       Item 493 of the list of items.
    */
    int item_493(int value);
    /**
       Item 494 of the list of items.
    */
    int item_494(int value);
    /**
       Item 495 of the list of items.
    */
    int item_495(int value);
    /**
       Item 496 of the list of items.
    */
    int item_496(int value);
    /**
       Item 497 of the list of items.
    */
    int item_497(int value);
    /**
       Item 498 of the list of items.
    */
    int item_498(int value);
    /**
       Item 499 of the list of items.
    */
    int item_499(int value);
    /**
       Item 500 of the list of items.
    */
    int item_500(int value);
    /**
       Item 501 of the list of items.
    */
    int item_501(int value);
    /**
       Item 502 of the list of items.
    */
    int item_502(int value);
    /**
       Item 503 of the list of items.
    */
    int item_503(int value);
    /**
       Item 504 of the list of items.
    */
    int item_504(int value);
    /**
       Item 505 of the list of items.
    */
    int item_505(int value);
    /**
       Item 506 of the list of items.
    */
    int item_506(int value);
    /**
       Item 507 of the list of items.
    */
    int item_507(int value);
    /**
       Item 508 of the list of items.
    */
    int item_508(int value);
    /**
       Item 509 of the list of items.
    */
    int item_509(int value);
    /**
       Item 510 of the list of items.
    */
    int item_510(int value);
    /**
       Item 511 of the list of items.
    */
    int item_511(int value);
    /**
       Item 512 of the list of items.
    */
    int item_512(int value);
    /**
       Item 513 of the list of items.
    */
    int item_513(int value);
    /**
       Item 514 of the list of items.
    */
    int item_514(int value);
    /**
       Item 515 of the list of items.
    */
    int item_515(int value);
    /**
       Item 516 of the list of items.
    */
    int item_516(int value);
    /**
       Item 517 of the list of items.
    */
    int item_517(int value);
    /**
       Item 518 of the list of items.
    */
    int item_518(int value);
    /**
       Item 519 of the list of items.
    */
    int item_519(int value);
    /**
       Item 520 of the list of items.
    */
    int item_520(int value);
    /**
       Item 521 of the list of items.
    */
    int item_521(int value);
    /**
       Item 522 of the list of items.
    */
    int item_522(int value);
    /**
       Item 523 of the list of items.
    */
    int item_523(int value);
    /**
       Item 524 of the list of items.
    */
    int item_524(int value);
    /**
       Item 525 of the list of items.
    */
    int item_525(int value);
    /**
       Item 526 of the list of items.
    */
    int item_526(int value);
    /**
       Item 527 of the list of items.
    */
    int item_527(int value);
    /**
       Item 528 of the list of items.
    */
    int item_528(int value);
    /**
       Item 529 of the list of items.
    */
    int item_529(int value);
    /**
       Item 530 of the list of items.
    */
    int item_530(int value);
    /**
       Item 531 of the list of items.
    */
    int item_531(int value);
    /**
       Item 532 of the list of items.
    */
    int item_532(int value);
    /**
       Item 533 of the list of items.
    */
    int item_533(int value);
    /**
       Item 534 of the list of items.
    */
    int item_534(int value);
    /**
       Item 535 of the list of items.
    */
    int item_535(int value);
    /**
       Item 536 of the list of items.
    */
    int item_536(int value);
    /**
       Item 537 of the list of items.
    */
    int item_537(int value);
    /**
       Item 538 of the list of items.
    */
    int item_538(int value);
    /**
       Item 539 of the list of items.
    */
    int item_539(int value);
    /**
       Item 540 of the list of items.
    */
    int item_540(int value);
    /**
       Item 541 of the list of items.
    */
    int item_541(int value);
    /**
       Item 542 of the list of items.
    */
    int item_542(int value);
    /**
       Item 543 of the list of items.
    */
    int item_543(int value);
    /**
       Item 544 of the list of items.
    */
    int item_544(int value);
    /**
       Item 545 of the list of items.
    */
    int item_545(int value);
    /**
       Item 546 of the list of items.
    */
    int item_546(int value);
    /**
       Item 547 of the list of items.
    */
    int item_547(int value);
    /**
       Item 548 of the list of items.
    */
    int item_548(int value);
    /**
       Item 549 of the list of items.
    */
    int item_549(int value);
    /**
       Item 550 of the list of items.
    */
    int item_550(int value);
    /**
       Item 551 of the list of items.
    */
    int item_551(int value);
    /**
       Item 552 of the list of items.
    */
    int item_552(int value);
    /**
       Item 553 of the list of items.
    */
    int item_553(int value);
    /**
       Item 554 of the list of items.
    */
    int item_554(int value);
    /**
       Item 555 of the list of items.
    */
    int item_555(int value);
    /**
       Item 556 of the list of items.
    */
    int item_556(int value);
    /**
       Item 557 of the list of items.
    */
    int item_557(int value);
    /**
       Item 558 of the list of items.
    */
    int item_558(int value);
    /**
       Item 559 of the list of items.
    */
    int item_559(int value);
    /**
       Item 560 of the list of items.
    */
    int item_560(int value);
    /**
       Item 561 of the list of items.
    */
    int item_561(int value);
    /**
       Item 562 of the list of items.
    */
    int item_562(int value);
    /**
       Item 563 of the list of items.
    */
    int item_563(int value);
    /**
       Item 564 of the list of items.
    */
    int item_564(int value);
    /**
       Item 565 of the list of items.
    */
    int item_565(int value);
    /**
       Item 566 of the list of items.
    */
    int item_566(int value);
    /**
       Item 567 of the list of items.
    */
    int item_567(int value);
    /**
       Item 568 of the list of items.
    */
    int item_568(int value);
    /**
       Item 569 of the list of items.
    */
    int item_569(int value);
    /**
       Item 570 of the list of items.
    */
    int item_570(int value);
    /**
       Item 571 of the list of items.
    */
    int item_571(int value);
    /**
       Item 572 of the list of items.
    */
    int item_572(int value);
    /**
       Item 573 of the list of items.
    */
    int item_573(int value);
    /**
       Item 574 of the list of items.
    */
    int item_574(int value);
    /**
       Item 575 of the list of items.
    */
    int item_575(int value);
    /**
       Item 576 of the list of items.
    */
    int item_576(int value);
    /**
       Item 577 of the list of items.
    */
    int item_577(int value);
    /**
       Item 578 of the list of items.
    */
    int item_578(int value);
    /**
       Item 579 of the list of items.
    */
    int item_579(int value);
    /**
       Item 580 of the list of items.
    */
    int item_580(int value);
    /**
       Item 581 of the list of items.
    */
    int item_581(int value);
    /**
       Item 582 of the list of items.
    */
    int item_582(int value);
    /**
       Item 583 of the list of items.
    */
    int item_583(int value);
    /**
       Item 584 of the list of items.
    */
    int item_584(int value);
    /**
       Item 585 of the list of items.
    */
    int item_585(int value);
    /**
       Item 586 of the list of items.
    */
    int item_586(int value);
    /**
       Item 587 of the list of items.
    */
    int item_587(int value);
    /**
       Item 588 of the list of items.
    */
    int item_588(int value);
    /**
       Item 589 of the list of items.
    */
    int item_589(int value);
    /**
       Item 590 of the list of items.
    */
    int item_590(int value);
    /**
       Item 591 of the list of items.
    */
    int item_591(int value);
    /**
       Item 592 of the list of items.
    */
    int item_592(int value);
    /**
       Item 593 of the list of items.
    */
    int item_593(int value);
    /**
       Item 594 of the list of items.
    */
    int item_594(int value);
    /**
       Item 595 of the list of items.
    */
    int item_595(int value);
    /**
       Item 596 of the list of items.
    */
    int item_596(int value);
    /**
       Item 597 of the list of items.
    */
    int item_597(int value);
    /**
       Item 598 of the list of items.
    */
    int item_598(int value);
    /**
       Item 599 of the list of items.
    */
    int item_599(int value);
    /**
       Item 600 of the list of items.
    */
    int item_600(int value);
    /**
       Item 601 of the list of items.
    */
    int item_601(int value);
    /**
       Item 602 of the list of items.
    */
    int item_602(int value);
    /**
       Item 603 of the list of items.
    */
    int item_603(int value);
    /**
       Item 604 of the list of items.
    */
    int item_604(int value);
    /**
       Item 605 of the list of items.
    */
    int item_605(int value);
    /**
       Item 606 of the list of items.
    */
    int item_606(int value);
    /**
       Item 607 of the list of items.
    */
    int item_607(int value);
    /**
       Item 608 of the list of items.
    */
    int item_608(int value);
    /**
       Item 609 of the list of items.
    */
    int item_609(int value);
    /**
       Item 610 of the list of items.
    */
    int item_610(int value);
    /**
       Item 611 of the list of items.
    */
    int item_611(int value);
    /**
       Item 612 of the list of items.
    */
    int item_612(int value);
    /**
       Item 613 of the list of items.
    */
    int item_613(int value);
    /**
       Item 614 of the list of items.
    */
    int item_614(int value);
    /**
       Item 615 of the list of items.
    */
    int item_615(int value);
    /**
       Item 616 of the list of items.
    */
    int item_616(int value);
    /**
       Item 617 of the list of items.
    */
    int item_617(int value);
    /**
       Item 618 of the list of items.
    */
    int item_618(int value);
    /**
       Item 619 of the list of items.
    */
    int item_619(int value);
    /**
       Item 620 of the list of items.
    */
    int item_620(int value);
    /**
       Item 621 of the list of items.
    */
    int item_621(int value);
    /**
       Item 622 of the list of items.
    */
    int item_622(int value);
    /**
       Item 623 of the list of items.
    */
    int item_623(int value);
    /**
       Item 624 of the list of items.
    */
    int item_624(int value);
    /**
       Item 625 of the list of items.
    */
    int item_625(int value);
    /**
       Item 626 of the list of items.
    */
    int item_626(int value);
    /**
       Item 627 of the list of items.
    */
    int item_627(int value);
    /**
       Item 628 of the list of items.
    */
    int item_628(int value);
    /**
       Item 629 of the list of items.
    */
    int item_629(int value);
    /**
       Item 630 of the list of items.
    */
    int item_630(int value);
    /**
       Item 631 of the list of items.
    */
    int item_631(int value);
    /**
       Item 632 of the list of items.
    */
    int item_632(int value);
    /**
       Item 633 of the list of items.
    */
    int item_633(int value);
    /**
       Item 634 of the list of items.
    */
    int item_634(int value);
    /**
       Item 635 of the list of items.
    */
    int item_635(int value);
    /**
       Item 636 of the list of items.
    */
    int item_636(int value);
    /**
       Item 637 of the list of items.
    */
    int item_637(int value);
    /**
       Item 638 of the list of items.
    */
    int item_638(int value);
    /**
       Item 639 of the list of items.
    */
    int item_639(int value);
    /**
       Item 640 of the list of items.
    */
    int item_640(int value);
    /**
       Item 641 of the list of items.
    */
    int item_641(int value);
    /**
       Item 642 of the list of items.
    */
    int item_642(int value);
    /**
       Item 643 of the list of items.
    */
    int item_643(int value);
    /**
       Item 644 of the list of items.
    */
    int item_644(int value);
    /**
       Item 645 of the list of items.
    */
    int item_645(int value);
    /**
       Item 646 of the list of items.
    */
    int item_646(int value);
    /**
       Item 647 of the list of items.
    */
    int item_647(int value);
    /**
       Item 648 of the list of items.
    */
    int item_648(int value);
    /**
       Item 649 of the list of items.
    */
    int item_649(int value);
    /**
       Item 650 of the list of items.
    */
    int item_650(int value);
    /**
       Item 651 of the list of items.
    */
    int item_651(int value);
    /**
       Item 652 of the list of items.
    */
    int item_652(int value);
    /**
       Item 653 of the list of items.
    */
    int item_653(int value);
    /**
       Item 654 of the list of items.
    */
    int item_654(int value);
    /**
       Item 655 of the list of items.
    */
    int item_655(int value);
    /**
       Item 656 of the list of items.
    */
    int item_656(int value);
    /**
       Item 657 of the list of items.
    */
    int item_657(int value);
    /**
       Item 658 of the list of items.
    */
    int item_658(int value);
    /**
       Item 659 of the list of items.
    */
    int item_659(int value);
    /**
       Item 660 of the list of items.
    */
    int item_660(int value);
    /**
       Item 661 of the list of items.
    */
    int item_661(int value);
    /**
       Item 662 of the list of items.
    */
    int item_662(int value);
    /**
       Item 663 of the list of items.
    */
    int item_663(int value);
    /**
       Item 664 of the list of items.
    */
    int item_664(int value);
    /**
       Item 665 of the list of items.
    */
    int item_665(int value);
    /**
       Item 666 of the list of items.
    */
    int item_666(int value);
    /**
       Item 667 of the list of items.
    */
    int item_667(int value);
    /**
       Item 668 of the list of items.
    */
    int item_668(int value);
    /**
       Item 669 of the list of items.
    */
    int item_669(int value);
    /**
       Item 670 of the list of items.
    */
    int item_670(int value);
    /**
       Item 671 of the list of items.
    */
    int item_671(int value);
    /**
       Item 672 of the list of items.
    */
    int item_672(int value);
    /**
       Item 673 of the list of items.
    */
    int item_673(int value);
    /**
       Item 674 of the list of items.
    */
    int item_674(int value);
    /**
       Item 675 of the list of items.
    */
    int item_675(int value);
    /**
       Item 676 of the list of items.
    */
    int item_676(int value);
    /**
       Item 677 of the list of items.
    */
    int item_677(int value);
    /**
       Item 678 of the list of items.
    */
    int item_678(int value);
    /**
       Item 679 of the list of items.
    */
    int item_679(int value);
    /**
       Item 680 of the list of items.
    */
    int item_680(int value);
    /**
       Item 681 of the list of items.
    */
    int item_681(int value);
    /**
       Item 682 of the list of items.
    */
    int item_682(int value);
    /**
       Item 683 of the list of items.
    */
    int item_683(int value);
    /**
       Item 684 of the list of items.
    */
    int item_684(int value);
    /**
       Item 685 of the list of items.
    */
    int item_685(int value);
    /**
       Item 686 of the list of items.
    */
    int item_686(int value);
    /**
       Item 687 of the list of items.
    */
    int item_687(int value);
    /**
       Item 688 of the list of items.
    */
    int item_688(int value);
    /**
       Item 689 of the list of items.
    */
    int item_689(int value);
    /**
       Item 690 of the list of items.
    */
    int item_690(int value);
    /**
       Item 691 of the list of items.
    */
    int item_691(int value);
    /**
       Item 692 of the list of items.
    */
    int item_692(int value);
    /**
       Item 693 of the list of items.
    */
    int item_693(int value);
    /**
       Item 694 of the list of items.
    */
    int item_694(int value);
    /**
       Item 695 of the list of items.
    */
    int item_695(int value);
    /**
       Item 696 of the list of items.
    */
    int item_696(int value);
    /**
       Item 697 of the list of items.
    */
    int item_697(int value);
    /**
       Item 698 of the list of items.
    */
    int item_698(int value);
    /**
       Item 699 of the list of items.
    */
    int item_699(int value);
#ifdef __cplusplus
}
#endif
