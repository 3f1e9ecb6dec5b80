/* Grammar of the Tavoret language.
 *
 * This file is read only by Bison's automaton report (bison --xml); the
 * parse tables are written from that report by make_tables.py and the
 * driver in qparsedriver.cpp runs them. Bison's own parser is never used.
 *
 * Every rule stands on its own line in the order of its number: rule N of
 * this file is rule N of the tables and the key of the action that runs
 * when it is reduced. Marks (the ...Mark symbols) are ordinary empty rules
 * so that their actions keep their own numbers. Do not reorder, merge or
 * insert rules: the numbers are part of the compiler; a new rule goes at
 * the end.
 */

%token
  TOK_NAME 257
  TOK_DOTTED_NAME 258
  TOK_FUNCTION_REF 259
  TOK_REAL 261
  TOK_IMAGINARY 262
  TOK_INTEGER 263
  TOK_STRING 264
  FUNCTION 265
  TOK_BLOCK 266
  TOK_END_BLOCK 267
  IF 268
  WHERE 269
  THEN 270
  ELSE 271
  CASE 272
  WHILE 273
  UNTIL 274
  REPEAT 275
  FOR 276
  TO 277
  DOWNTO 278
  BY 279
  DO 280
  LOOP 281
  BREAK 282
  NEXT 283
  GOTO 284
  RETURN 285
  TRUE 286
  FALSE 287
  MOD 288
  TOK_OUTER_ADD 289
  TOK_OUTER_SUBTRACT 290
  TOK_OUTER_MULTIPLY 291
  TOK_OUTER_DIVIDE 292
  TOK_OUTER_POWER 293
  TOK_SHIFT 294 "<<"
  TOK_ARROW 295 "->"
  TOK_NOT_EQUAL 296 "<>"
  TOK_GREATER 297 ">"
  TOK_GREATER_EQUAL 298 ">="
  TOK_LESS 299 "<"
  TOK_LESS_EQUAL 300 "<="
  IN 301
  NOT 302
  AND 303
  XOR 304
  OR 305
  TOK_ADD_ASSIGN 306 "+="
  TOK_SUBTRACT_ASSIGN 307 "-="
  TOK_MULTIPLY_ASSIGN 308 "*="
  TOK_DIVIDE_ASSIGN 309 "/="
  TOK_APPEND_ASSIGN 310 "&="
  TOK_RANGE 311 ".."
  ARRAY 312
  VECTOR 313
  MATRIX 314
  FILE 315
  BINFILE 316
  CLOSE 317
  SIZE 318
  POS 319
  EOF 320
  EXISTS 321
  DELETE 322
  INPUT 323
  READ 324
  READTAB 325
  READLN 326
  PRINT 327
  PRINTLN 328
  PRINTPG 329
  WRITE 330
  WRITETAB 331
  WRITELN 332
  GRAPH 333
  TABLE 334
  OUTZERO 335
  OUTWIDTH 336
  OUTPREC 337
  OUTFORMAT 338
  FIRSTINDEX 339
  COMMON 340
  CLEAR 341
  FREE 342
  REFRESH 343
  BEEP 344
  WAIT 345
  PAUSE 346
  STOP 347
  RESETERROR 348
  HIDEERROR 349
  SHOWERROR 350
  LEN 351
  PI 352
  E 353
  MAXNUM 354
  ERRVAL 355
  TOK_DOLLAR 356
  REPORT 357
  DRAFT 358
  DIM 359
  LENGTH 360
  MAX 361
  MIN 362
  INDEX 363
  LOCMIN 364
  LOCMAX 365
  SORT 366
  SUM 367
  PRODUCT 368
  MEAN 369
  STDEV 370
  VAR 371
  ABS 372
  ABS2 373
  ARG 374
  REAL 375
  IMAG 376
  CONJ 377
  SIGN 378
  ROUND 379
  FLOOR 380
  CEIL 381
  TRUNC 382
  SQRT 383
  LOG 384
  LOG10 385
  SIN 386
  COS 387
  TAN 388
  COT 389
  ASIN 390
  ACOS 391
  ATAN 392
  ATAN2 393
  ACOT 394
  SINH 395
  COSH 396
  TANH 397
  COTH 398
  ASINH 399
  ACOSH 400
  ATANH 401
  ACOTH 402
  SEC 403
  CSC 404
  SECH 405
  CSCH 406
  EXP 407
  ERF 408
  GAMMA 409
  GAMMALN 410
  BESSJ 411
  BESSY 412
  TOK_BESSI 413
  TOK_BESSK 414
  RAND 415
  RANDOMIZE 416
  LINTERP 417
  INTERP 418
  FITLINE 419
  FITCHEBY 420
  FITPOLY 421
  FITBASIS 422
  POLY 423
  SHIFFT 424
  FFT 425
  IFFT 426
  FFTS 427
  IFFTS 428
  ROOT 429
  AROOT 430
  INTEG 431
  DEFINT 432
  DERIV 433
  AINTEG 434
  ADEFINT 435
  ADERIV 436
  TRANSPOSE 437
  DET 438
  INV 439
  TRACE 440
  IDENT 441
  LINSOL 444
  LINSOLSVD 445
  SVD 446
  STRLEN 447
  STRUPPER 448
  STRLOWER 449
  STRPOS 450
  STRSUB 451
  STRINS 452
  STRDEL 453
  STRTONUM 454
  NUMTOSTR 455
  __HFDI 456
  YNMESSAGE 457
  YNCMESSAGE 458
  OCMESSAGE 459
  MESSAGE 460
  WMESSAGE 461
  SMESSAGE 462
  ODD 463
  EVEN 464
  BITMAP 465
  MENU 466
  FOPENDLG 467
  FSAVEDLG 468
  CLOCK 469
  TIME 470
  DIRECTORY 471
  DLL 472
  FREEDLL 473
  DFUNC 474
  SDFUNC 475
  DVAR 476
  UNSIGNED 477
  VOID 478
  CHAR 479
  UCHAR 480
  SHORT 481
  USHORT 482
  INT 483
  UINT 484
  FLOAT 485
  DOUBLE 486
  COMPLEX 487
  CONST 488
  PACKCOMPLEX 489
  UNPACKCOMPLEX 490
  SYSTEM 491

/* Operator precedence, lowest first. The unary '+' and '-' rules carry
 * the multiplicative level. */
%left OR
%left XOR
%left AND
%left NOT
%left '&'
%left '+' '-' TOK_OUTER_ADD TOK_OUTER_SUBTRACT
%left '*' '/' MOD TOK_OUTER_MULTIPLY TOK_OUTER_DIVIDE
%left '!' '^' TOK_OUTER_POWER

/* Ten shift/reduce conflicts are settled in favour of the shift: the line
 * break after a CASE test or ELSE mark (4 states), the dangling ELSE of IF
 * and WHERE (2), the error token after ',' in an argument list (1) and the
 * optional ';' after a DLL alias (3). */
%expect 10

%define lr.default-reduction accepting
/* IELR(1): the automaton is LALR(1)'s wherever merging states costs no
 * conflict (without the rules from 806 on it is exactly LALR(1)'s); the rules
 * from 806 on, which read a name in parentheses as a comparison operand, an
 * argument or a further parenthesised operand, need the states that LALR(1)
 * would merge kept apart. */
%define lr.type ielr
%start program

%%

program: programItem;                                                                                /*   1 */
program: program newline programItem;                                                                /*   2 */
programItem: functionDefinition;                                                                     /*   3 */
programItem: statementList;                                                                          /*   4 */
programItem: label statementList;                                                                    /*   5 */
programItem: programBlock;                                                                           /*   6 */
programItem: error;                                                                                  /*   7 */
label: TOK_NAME ':';                                                                                 /*   8 */
label: TOK_INTEGER ':';                                                                              /*   9 */
statementList: optStatement;                                                                         /*  10 */
statementList: statementList semicolon optStatement;                                                 /*  11 */
statement: ifStatement;                                                                              /*  12 */
statement: whereStatement;                                                                           /*  13 */
statement: caseStatement;                                                                            /*  14 */
statement: selectStatement;                                                                          /*  15 */
statement: whileStatement;                                                                           /*  16 */
statement: untilStatement;                                                                           /*  17 */
statement: repeatWhileStatement;                                                                     /*  18 */
statement: repeatUntilStatement;                                                                     /*  19 */
statement: forToStatement;                                                                           /*  20 */
statement: forDowntoStatement;                                                                       /*  21 */
statement: loopStatement;                                                                            /*  22 */
statement: callStatement;                                                                            /*  23 */
statement: builtinStatement;                                                                         /*  24 */
statement: arrayDeclaration;                                                                         /*  25 */
statement: vectorDeclaration;                                                                        /*  26 */
statement: matrixDeclaration;                                                                        /*  27 */
statement: shapeDeclaration;                                                                         /*  28 */
statement: vectorShapeDeclaration;                                                                   /*  29 */
statement: matrixShapeDeclaration;                                                                   /*  30 */
statement: variableAssignment;                                                                       /*  31 */
statement: shiftAssignment;                                                                          /*  32 */
statement: routeStatement;                                                                           /*  33 */
statement: compoundAssignment;                                                                       /*  34 */
statement: breakStatement;                                                                           /*  35 */
statement: nextStatement;                                                                            /*  36 */
statement: gotoStatement;                                                                            /*  37 */
statement: returnStatement;                                                                          /*  38 */
statement: returnValueStatement;                                                                     /*  39 */
statement: fileDeclaration;                                                                          /*  40 */
statement: closeStatement;                                                                           /*  41 */
statement: positionStatement;                                                                        /*  42 */
statement: deleteStatement;                                                                          /*  43 */
statement: readStatement;                                                                            /*  44 */
statement: writeStatement;                                                                           /*  45 */
statement: graphStatement;                                                                           /*  46 */
statement: tableStatement;                                                                           /*  47 */
statement: outWidthStatement;                                                                        /*  48 */
statement: outPrecStatement;                                                                         /*  49 */
statement: outFormatStatement;                                                                       /*  50 */
statement: outZeroStatement;                                                                         /*  51 */
statement: firstIndexStatement;                                                                      /*  52 */
statement: commonStatement;                                                                          /*  53 */
statement: clearStatement;                                                                           /*  54 */
statement: freeStatement;                                                                            /*  55 */
statement: refreshStatement;                                                                         /*  56 */
statement: waitStatement;                                                                            /*  57 */
statement: beepStatement;                                                                            /*  58 */
statement: pauseStatement;                                                                           /*  59 */
statement: stopStatement;                                                                            /*  60 */
statement: resetErrorStatement;                                                                      /*  61 */
statement: hideErrorStatement;                                                                       /*  62 */
statement: showErrorStatement;                                                                       /*  63 */
statement: reportStatement;                                                                          /*  64 */
statement: draftStatement;                                                                           /*  65 */
statement: dllDeclaration;                                                                           /*  66 */
statement: constDeclaration;                                                                         /*  67 */
optStatement: %empty;                                                                                /*  68 */
optStatement: statement;                                                                             /*  69 */
programBlock: TOK_BLOCK program TOK_END_BLOCK;                                                       /*  70 */
block: TOK_BLOCK blockBody TOK_END_BLOCK;                                                            /*  71 */
blockBody: blockLine;                                                                                /*  72 */
blockBody: blockBody newline blockLine;                                                              /*  73 */
blockLine: statementList;                                                                            /*  74 */
blockLine: label statementList;                                                                      /*  75 */
blockLine: block;                                                                                    /*  76 */
constDeclaration: constKeyword TOK_NAME '=' numberLiteral;                                           /*  77 */
constDeclaration: constKeyword TOK_NAME '=' '+' numberLiteral;                                       /*  78 */
constDeclaration: constKeyword TOK_NAME '=' '-' numberLiteral;                                       /*  79 */
constDeclaration: constKeyword TOK_NAME '=' boolLiteral;                                             /*  80 */
constDeclaration: constKeyword TOK_NAME '=' TOK_STRING;                                              /*  81 */
constKeyword: CONST;                                                                                 /*  82 */
numberLiteral: TOK_INTEGER;                                                                          /*  83 */
numberLiteral: TOK_REAL;                                                                             /*  84 */
numberLiteral: TOK_IMAGINARY;                                                                        /*  85 */
boolLiteral: FALSE;                                                                                  /*  86 */
boolLiteral: TRUE;                                                                                   /*  87 */
ifStatement: ifHead;                                                                                 /*  88 */
elseMark: %empty;                                                                                    /*  89 */
ifStatement: ifHead ELSE elseMark branch;                                                            /*  90 */
ifLineMark: %empty;                                                                                  /*  91 */
thenMark: %empty;                                                                                    /*  92 */
ifHead: IF ifLineMark condition optThen thenMark branch;                                             /*  93 */
branchLineMark: %empty;                                                                              /*  94 */
branch: branchLineMark statement;                                                                    /*  95 */
branchBlockMark: %empty;                                                                             /*  96 */
branch: newline branchBlockMark block;                                                               /*  97 */
whereStatement: whereHead;                                                                           /*  98 */
whereElseMark: %empty;                                                                               /*  99 */
whereStatement: whereHead ELSE whereElseMark whereBranch;                                            /* 100 */
whereLineMark: %empty;                                                                               /* 101 */
whereMaskMark: %empty;                                                                               /* 102 */
whereHead: WHERE whereLineMark condition whereMaskMark whereBranch;                                  /* 103 */
whereLineOpMark: %empty;                                                                             /* 104 */
whereBranch: whereLineOpMark assignment;                                                             /* 105 */
whereBlockMark: %empty;                                                                              /* 106 */
whereBranch: newline whereBlockMark TOK_BLOCK whereBody TOK_END_BLOCK;                               /* 107 */
whereBody: whereLine;                                                                                /* 108 */
whereBody: whereBody newline whereLine;                                                              /* 109 */
whereLine: assignmentList;                                                                           /* 110 */
whereLine: error;                                                                                    /* 111 */
assignmentList: optAssignment;                                                                       /* 112 */
assignmentList: assignmentList semicolon optAssignment;                                              /* 113 */
optAssignment: %empty;                                                                               /* 114 */
optAssignment: assignment;                                                                           /* 115 */
assignment: variableAssignment;                                                                      /* 116 */
assignment: shiftAssignment;                                                                         /* 117 */
optThen: %empty;                                                                                     /* 118 */
optThen: THEN;                                                                                       /* 119 */
caseStatement: caseHead caseAlternatives TOK_END_BLOCK;                                              /* 120 */
caseStatement: caseHead caseAlternatives caseElse TOK_END_BLOCK;                                     /* 121 */
caseLineMark: %empty;                                                                                /* 122 */
caseHead: CASE caseLineMark newline TOK_BLOCK;                                                       /* 123 */
caseAlternatives: caseAlternative;                                                                   /* 124 */
caseAlternatives: caseAlternatives newline caseAlternative;                                          /* 125 */
caseAlternative: %empty;                                                                             /* 126 */
caseTestMark: %empty;                                                                                /* 127 */
caseAlternative: condition optColon caseTestMark caseBody;                                           /* 128 */
caseElseMark: %empty;                                                                                /* 129 */
caseElse: ELSE optColon caseElseMark caseBody optNewline;                                            /* 130 */
caseBody: statementList;                                                                             /* 131 */
caseBlockMark: %empty;                                                                               /* 132 */
caseBody: newline caseBlockMark block;                                                               /* 133 */
optColon: %empty;                                                                                    /* 134 */
optColon: ':';                                                                                       /* 135 */
optNewline: %empty;                                                                                  /* 136 */
optNewline: newline;                                                                                 /* 137 */
selectStatement: selectHead selectAlternatives TOK_END_BLOCK;                                        /* 138 */
selectStatement: selectHead selectAlternatives selectElse TOK_END_BLOCK;                             /* 139 */
selectLineMark: %empty;                                                                              /* 140 */
selectHead: CASE selectLineMark expression newline TOK_BLOCK;                                        /* 141 */
selectAlternatives: selectAlternative;                                                               /* 142 */
selectAlternatives: selectAlternatives newline selectAlternative;                                    /* 143 */
selectAlternative: %empty;                                                                           /* 144 */
selectTestMark: %empty;                                                                              /* 145 */
selectAlternative: selectValues optColon selectTestMark caseBody;                                    /* 146 */
selectValues: selectValue;                                                                           /* 147 */
selectValues: selectValues ',' selectValue;                                                          /* 148 */
selectValues: error;                                                                                 /* 149 */
selectValues: selectValues ',' error;                                                                /* 150 */
selectValue: expression;                                                                             /* 151 */
selectElseMark: %empty;                                                                              /* 152 */
selectElse: ELSE optColon selectElseMark caseBody optNewline;                                        /* 153 */
loopBody: statement;                                                                                 /* 154 */
loopBlockMark: %empty;                                                                               /* 155 */
loopBody: newline loopBlockMark block;                                                               /* 156 */
whileTopMark: %empty;                                                                                /* 157 */
whileTestMark: %empty;                                                                               /* 158 */
whileStatement: WHILE whileTopMark condition optDo whileTestMark loopBody;                           /* 159 */
untilTopMark: %empty;                                                                                /* 160 */
untilTestMark: %empty;                                                                               /* 161 */
untilStatement: UNTIL untilTopMark condition optDo untilTestMark loopBody;                           /* 162 */
repeatWhileStatement: repeatHead WHILE condition;                                                    /* 163 */
repeatUntilStatement: repeatHead UNTIL condition;                                                    /* 164 */
repeatTopMark: %empty;                                                                               /* 165 */
repeatHead: REPEAT repeatTopMark loopBody;                                                           /* 166 */
forToStartMark: %empty;                                                                              /* 167 */
forToLimitMark: %empty;                                                                              /* 168 */
forToCheckMark: %empty;                                                                              /* 169 */
forToStatement: FOR TOK_NAME '=' numExpression TO forToStartMark numExpression forToLimitMark optStep forToCheckMark optDo loopBody; /* 170 */
forDowntoStartMark: %empty;                                                                          /* 171 */
forDowntoLimitMark: %empty;                                                                          /* 172 */
forDowntoCheckMark: %empty;                                                                          /* 173 */
forDowntoStatement: FOR TOK_NAME '=' numExpression DOWNTO forDowntoStartMark numExpression forDowntoLimitMark optStep forDowntoCheckMark optDo loopBody; /* 174 */
optStep: %empty;                                                                                     /* 175 */
optStep: BY TOK_NAME;                                                                                /* 176 */
optStep: BY TOK_INTEGER;                                                                             /* 177 */
optStep: BY TOK_REAL;                                                                                /* 178 */
optDo: %empty;                                                                                       /* 179 */
optDo: DO;                                                                                           /* 180 */
loopTopMark: %empty;                                                                                 /* 181 */
loopStatement: LOOP loopTopMark loopBody;                                                            /* 182 */
callStatement: functionCall;                                                                         /* 183 */
expressionList: listElement;                                                                         /* 184 */
expressionList: expressionList ',' listElement;                                                      /* 185 */
expressionList: expressionList ',' error;                                                            /* 186 */
expressionList: expressionList error;                                                                /* 187 */
listElement: expression;                                                                             /* 188 */
arrayDeclaration: ARRAY plainTarget;                                                                 /* 189 */
vectorDeclaration: VECTOR plainTarget;                                                               /* 190 */
matrixDeclaration: MATRIX plainTarget;                                                               /* 191 */
shapeDeclaration: indexedTarget ':' expression;                                                      /* 192 */
vectorShapeDeclaration: VECTOR indexedTarget ':' numExpression;                                      /* 193 */
matrixShapeDeclaration: MATRIX indexedTarget ':' numExpression;                                      /* 194 */
variableAssignment: expressionAssignment;                                                            /* 195 */
variableAssignment: ARRAY expressionAssignment;                                                      /* 196 */
variableAssignment: VECTOR expressionAssignment;                                                     /* 197 */
variableAssignment: MATRIX expressionAssignment;                                                     /* 198 */
variableAssignment: listAssignment;                                                                  /* 199 */
variableAssignment: ARRAY listAssignment;                                                            /* 200 */
variableAssignment: VECTOR listAssignment;                                                           /* 201 */
variableAssignment: tableAssignment;                                                                 /* 202 */
variableAssignment: ARRAY tableAssignment;                                                           /* 203 */
variableAssignment: MATRIX tableAssignment;                                                          /* 204 */
variableAssignment: faultyAssignment;                                                                /* 205 */
variableAssignment: ARRAY faultyAssignment;                                                          /* 206 */
variableAssignment: VECTOR faultyAssignment;                                                         /* 207 */
variableAssignment: MATRIX faultyAssignment;                                                         /* 208 */
expressionAssignment: plainTarget '=' rangeOrExpression;                                             /* 209 */
expressionAssignment: indexedTarget '=' rangeOrExpression;                                           /* 210 */
listAssignment: plainTarget '=' listExpression;                                                      /* 211 */
listAssignment: indexedTarget '=' listExpression;                                                    /* 212 */
tableAssignment: plainTarget '=' newline nestedTable;                                                /* 213 */
tableAssignment: indexedTarget '=' newline nestedTable;                                              /* 214 */
faultyAssignment: plainTarget '=' error;                                                             /* 215 */
faultyAssignment: indexedTarget '=' error;                                                           /* 216 */
faultyAssignment: plainTarget '=' newline error;                                                     /* 217 */
faultyAssignment: indexedTarget '=' newline error;                                                   /* 218 */
shiftAssignment: shiftTarget rangeOrExpression;                                                      /* 219 */
shiftAssignment: shiftTarget listExpression;                                                         /* 220 */
shiftAssignment: indexedShiftTarget rangeOrExpression;                                               /* 221 */
shiftAssignment: indexedShiftTarget listExpression;                                                  /* 222 */
shiftTarget: plainTarget "<<";                                                                       /* 223 */
indexedShiftTarget: indexedTarget "<<";                                                              /* 224 */
rangeOrExpression: expression;                                                                       /* 225 */
rangeOrExpression: range;                                                                            /* 226 */
listExpression: listElement ',' expressionList;                                                      /* 227 */
listExpression: listElement ',' error;                                                               /* 228 */
nestedTable: twoDimTable;                                                                            /* 229 */
nestedTable: threeDimTable;                                                                          /* 230 */
nestedTable: fourDimTable;                                                                           /* 231 */
nestedTable: fiveDimTable;                                                                           /* 232 */
nestedTable: sixDimTable;                                                                            /* 233 */
nestedTable: sevenDimTable;                                                                          /* 234 */
nestedTable: eightDimTable;                                                                          /* 235 */
optTableNewline: %empty;                                                                             /* 236 */
optTableNewline: newline;                                                                            /* 237 */
tableRow: expressionList;                                                                            /* 238 */
twoDimTable: TOK_BLOCK optTableNewline tableRows optTableNewline TOK_END_BLOCK;                      /* 239 */
threeDimTable: TOK_BLOCK newline twoDimTableList newline TOK_END_BLOCK;                              /* 240 */
fourDimTable: TOK_BLOCK newline threeDimTableList newline TOK_END_BLOCK;                             /* 241 */
fiveDimTable: TOK_BLOCK newline fourDimTableList newline TOK_END_BLOCK;                              /* 242 */
sixDimTable: TOK_BLOCK newline fiveDimTableList newline TOK_END_BLOCK;                               /* 243 */
sevenDimTable: TOK_BLOCK newline sixDimTableList newline TOK_END_BLOCK;                              /* 244 */
eightDimTable: TOK_BLOCK newline sevenDimTableList newline TOK_END_BLOCK;                            /* 245 */
tableRows: tableRow;                                                                                 /* 246 */
tableRows: tableRows newline tableRow;                                                               /* 247 */
tableRows: tableRows newline error;                                                                  /* 248 */
twoDimTableList: twoDimTable;                                                                        /* 249 */
twoDimTableList: twoDimTableList newline twoDimTable;                                                /* 250 */
twoDimTableList: twoDimTableList newline error;                                                      /* 251 */
threeDimTableList: threeDimTable;                                                                    /* 252 */
threeDimTableList: threeDimTableList newline threeDimTable;                                          /* 253 */
threeDimTableList: threeDimTableList newline error;                                                  /* 254 */
fourDimTableList: fourDimTable;                                                                      /* 255 */
fourDimTableList: fourDimTableList newline fourDimTable;                                             /* 256 */
fourDimTableList: fourDimTableList newline error;                                                    /* 257 */
fiveDimTableList: fiveDimTable;                                                                      /* 258 */
fiveDimTableList: fiveDimTableList newline fiveDimTable;                                             /* 259 */
fiveDimTableList: fiveDimTableList newline error;                                                    /* 260 */
sixDimTableList: sixDimTable;                                                                        /* 261 */
sixDimTableList: sixDimTableList newline sixDimTable;                                                /* 262 */
sixDimTableList: sixDimTableList newline error;                                                      /* 263 */
sevenDimTableList: sevenDimTable;                                                                    /* 264 */
sevenDimTableList: sevenDimTableList newline sevenDimTable;                                          /* 265 */
sevenDimTableList: sevenDimTableList newline error;                                                  /* 266 */
range: numExpression ".." numExpression;                                                             /* 267 */
range: numExpression TO numExpression;                                                               /* 268 */
range: numExpression ".." numExpression BY numExpression;                                            /* 269 */
range: numExpression TO numExpression BY numExpression;                                              /* 270 */
range: numExpression ".." numExpression LEN numExpression;                                           /* 271 */
range: numExpression TO numExpression LEN numExpression;                                             /* 272 */
plainTarget: TOK_NAME;                                                                               /* 273 */
indexedTarget: TOK_NAME indexSuffix;                                                                 /* 274 */
compoundAssignment: numericCompoundTarget numExpression;                                             /* 275 */
compoundAssignment: stringAppendTarget strExpression;                                                /* 276 */
numericCompoundTarget: TOK_NAME compoundOperator;                                                    /* 277 */
numericCompoundTarget: TOK_NAME indexSuffix compoundOperator;                                        /* 278 */
stringAppendTarget: TOK_NAME "&=";                                                                   /* 279 */
stringAppendTarget: TOK_NAME indexSuffix "&=";                                                       /* 280 */
compoundOperator: "+=";                                                                              /* 281 */
compoundOperator: "-=";                                                                              /* 282 */
compoundOperator: "*=";                                                                              /* 283 */
compoundOperator: "/=";                                                                              /* 284 */
breakStatement: BREAK;                                                                               /* 285 */
breakStatement: BREAK TOK_INTEGER;                                                                   /* 286 */
nextStatement: NEXT;                                                                                 /* 287 */
nextStatement: NEXT TOK_INTEGER;                                                                     /* 288 */
gotoStatement: GOTO TOK_NAME;                                                                        /* 289 */
gotoStatement: GOTO TOK_INTEGER;                                                                     /* 290 */
gotoStatement: GOTO error;                                                                           /* 291 */
returnStatement: RETURN;                                                                             /* 292 */
returnValueStatement: RETURN expression;                                                             /* 293 */
fileDeclaration: FILE fileName optEquals strExpression;                                              /* 294 */
fileDeclaration: BINFILE fileName optEquals strExpression;                                           /* 295 */
optEquals: %empty;                                                                                   /* 296 */
optEquals: '=';                                                                                      /* 297 */
fileName: TOK_NAME;                                                                                  /* 298 */
streamName: TOK_NAME;                                                                                /* 299 */
closeStatement: CLOSE fileName;                                                                      /* 300 */
positionStatement: POS fileName numExpression;                                                       /* 301 */
positionStatement: POS INPUT numExpression ',' numExpression;                                        /* 302 */
deleteStatement: DELETE fileName;                                                                    /* 303 */
readStatement: INPUT inputItems;                                                                     /* 304 */
readStatement: READ streamName readItems;                                                            /* 305 */
readStatement: READTAB fileName readItems;                                                           /* 306 */
readStatement: READLN fileName plainVariable;                                                        /* 307 */
readStatement: READLN fileName;                                                                      /* 308 */
readStatement: READ INPUT readItems;                                                                 /* 309 */
readStatement: READTAB INPUT readItems;                                                              /* 310 */
readStatement: READLN INPUT plainVariable;                                                           /* 311 */
readStatement: READLN INPUT;                                                                         /* 312 */
inputItems: inputItem;                                                                               /* 313 */
inputItems: inputItems ',' inputItem;                                                                /* 314 */
inputItems: error;                                                                                   /* 315 */
inputItems: inputItems ',' error;                                                                    /* 316 */
inputItem: TOK_NAME;                                                                                 /* 317 */
inputItem: strExpression TOK_NAME;                                                                   /* 318 */
readItem: TOK_NAME;                                                                                  /* 319 */
readItems: readItem;                                                                                 /* 320 */
readItems: readItems ',' readItem;                                                                   /* 321 */
readItems: readItems ',' error;                                                                      /* 322 */
readItems: error;                                                                                    /* 323 */
writeStatement: PRINT writeItems;                                                                    /* 324 */
writeStatement: PRINTLN optWriteItems;                                                               /* 325 */
writeStatement: PRINTPG optWriteItems;                                                               /* 326 */
writeStatement: WRITE streamName writeItems;                                                         /* 327 */
writeStatement: WRITETAB fileName writeItems;                                                        /* 328 */
writeStatement: WRITELN fileName optWriteItems;                                                      /* 329 */
optWriteItems: %empty;                                                                               /* 330 */
optWriteItems: writeItems;                                                                           /* 331 */
writeItems: expression;                                                                              /* 332 */
writeItems: writeItems ',' expression;                                                               /* 333 */
writeItems: writeItems ',' error;                                                                    /* 334 */
writeItems: error;                                                                                   /* 335 */
graphStatement: GRAPH graphItems;                                                                    /* 336 */
graphItems: graphItem;                                                                               /* 337 */
graphItems: graphItems ',' graphItem;                                                                /* 338 */
graphItem: numExpression;                                                                            /* 339 */
graphItem: numExpression ':' numExpression;                                                          /* 340 */
graphItem: numExpression ':' optNumExpression ':' numExpression;                                     /* 341 */
graphItem: numExpression ':' optNumExpression ':' optNumExpression ':' strExpression;                /* 342 */
optNumExpression: %empty;                                                                            /* 343 */
optNumExpression: numExpression;                                                                     /* 344 */
tableStatement: TABLE tableItems;                                                                    /* 345 */
tableItems: tableItem;                                                                               /* 346 */
tableItems: tableItems ',' tableItem;                                                                /* 347 */
tableItem: expression;                                                                               /* 348 */
tableItem: expression ':' strExpression;                                                             /* 349 */
outWidthStatement: OUTWIDTH TOK_INTEGER;                                                             /* 350 */
outPrecStatement: OUTPREC TOK_INTEGER;                                                               /* 351 */
outFormatStatement: OUTFORMAT;                                                                       /* 352 */
outFormatStatement: OUTFORMAT TOK_NAME;                                                              /* 353 */
outFormatStatement: OUTFORMAT '-' TOK_NAME;                                                          /* 354 */
outZeroStatement: OUTZERO TOK_INTEGER;                                                               /* 355 */
firstIndexStatement: FIRSTINDEX TOK_INTEGER;                                                         /* 356 */
firstIndexStatement: FIRSTINDEX '-' TOK_INTEGER;                                                     /* 357 */
commonStatement: COMMON commonNameList;                                                              /* 358 */
commonNameList: commonName;                                                                          /* 359 */
commonNameList: commonNameList ',' commonName;                                                       /* 360 */
commonNameList: commonNameList ',' error;                                                            /* 361 */
commonNameList: error;                                                                               /* 362 */
commonName: TOK_NAME;                                                                                /* 363 */
clearStatement: CLEAR;                                                                               /* 364 */
clearStatement: CLEAR variableNames;                                                                 /* 365 */
freeStatement: FREE variableNames;                                                                   /* 366 */
variableNames: variableName;                                                                         /* 367 */
variableNames: variableNames ',' variableName;                                                       /* 368 */
variableNames: variableNames ',' error;                                                              /* 369 */
variableNames: error;                                                                                /* 370 */
variableName: TOK_NAME;                                                                              /* 371 */
refreshStatement: REFRESH;                                                                           /* 372 */
waitStatement: WAIT numExpression;                                                                   /* 373 */
beepStatement: BEEP;                                                                                 /* 374 */
pauseStatement: PAUSE;                                                                               /* 375 */
stopStatement: STOP;                                                                                 /* 376 */
resetErrorStatement: RESETERROR;                                                                     /* 377 */
hideErrorStatement: HIDEERROR;                                                                       /* 378 */
showErrorStatement: SHOWERROR;                                                                       /* 379 */
reportStatement: REPORT;                                                                             /* 380 */
draftStatement: DRAFT;                                                                               /* 381 */
expression: variableRef;                                                                             /* 382 */
expression: valueExpression;                                                                         /* 383 */
argumentExpression: indexedVariable;                                                                 /* 384 */
argumentExpression: valueExpression;                                                                 /* 385 */
valueExpression: callOrBuiltin;                                                                      /* 386 */
valueExpression: numTerm;                                                                            /* 387 */
valueExpression: strTerm;                                                                            /* 388 */
valueExpression: boolTerm;                                                                           /* 389 */
variableRef: plainVariable;                                                                          /* 390 */
variableRef: indexedVariable;                                                                        /* 391 */
plainVariable: varName;                                                                              /* 392 */
varName: TOK_NAME;                                                                                   /* 393 */
varName: '(' TOK_NAME closeParen;                                                                    /* 394 */
functionName: TOK_NAME;                                                                              /* 395 */
functionName: TOK_DOTTED_NAME;                                                                       /* 396 */
indexedVariable: TOK_NAME indexSuffix;                                                               /* 397 */
indexedVariable: '(' TOK_NAME indexSuffix closeParen;                                                /* 398 */
indexSuffix: '[' indexList closeBracket;                                                             /* 399 */
indexList: indexItem;                                                                                /* 400 */
indexList: indexList ',' indexItem;                                                                  /* 401 */
indexList: error;                                                                                    /* 402 */
indexList: indexList ',' error;                                                                      /* 403 */
indexItem: '*';                                                                                      /* 404 */
indexItem: variableRef;                                                                              /* 405 */
indexItem: callOrBuiltin;                                                                            /* 406 */
indexItem: numTerm;                                                                                  /* 407 */
callMark: %empty;                                                                                    /* 408 */
functionCall: functionName callMark '(' optArguments closeParen;                                     /* 409 */
callOrBuiltin: functionCall;                                                                         /* 410 */
callOrBuiltin: '(' functionCall closeParen;                                                          /* 411 */
callOrBuiltin: builtinCall;                                                                          /* 412 */
callOrBuiltin: '(' builtinCall closeParen;                                                           /* 413 */
optArguments: %empty;                                                                                /* 414 */
optArguments: arguments;                                                                             /* 415 */
arguments: optOpenBrace argument optCloseBrace;                                                      /* 416 */
arguments: arguments ',' optOpenBrace argument optCloseBrace;                                        /* 417 */
arguments: arguments error;                                                                          /* 418 */
arguments: arguments ',' error;                                                                      /* 419 */
argument: '#' argName;                                                                               /* 420 */
argument: argName;                                                                                   /* 421 */
argument: functionRefArgument;                                                                       /* 422 */
argument: argumentExpression;                                                                        /* 423 */
optOpenBrace: %empty;                                                                                /* 424 */
optOpenBrace: '{';                                                                                   /* 425 */
optCloseBrace: %empty;                                                                               /* 426 */
optCloseBrace: '}';                                                                                  /* 427 */
argName: TOK_NAME;                                                                                   /* 428 */
functionRefArgument: TOK_FUNCTION_REF;                                                               /* 429 */
routeStatement: functionName "->" functionName;                                                      /* 430 */
builtinCall: DIM '(' expression closeParen;                                                          /* 431 */
builtinCall: LENGTH '(' expression closeParen;                                                       /* 432 */
builtinCall: MAX '(' expression closeParen;                                                          /* 433 */
builtinCall: MIN '(' expression closeParen;                                                          /* 434 */
builtinCall: INDEX '(' expression ',' expression closeParen;                                         /* 435 */
builtinCall: INDEX '(' expression closeParen;                                                        /* 436 */
builtinCall: LOCMIN '(' expression closeParen;                                                       /* 437 */
builtinCall: LOCMAX '(' expression closeParen;                                                       /* 438 */
builtinCall: SORT '(' expression closeParen;                                                         /* 439 */
builtinCall: SUM '(' numExpression closeParen;                                                       /* 440 */
builtinCall: SUM '(' numExpression ',' numExpression closeParen;                                     /* 441 */
builtinCall: PRODUCT '(' numExpression closeParen;                                                   /* 442 */
builtinCall: PRODUCT '(' numExpression ',' numExpression closeParen;                                 /* 443 */
builtinCall: MEAN '(' numExpression closeParen;                                                      /* 444 */
builtinCall: MEAN '(' numExpression ',' numExpression closeParen;                                    /* 445 */
builtinCall: STDEV '(' numExpression closeParen;                                                     /* 446 */
builtinCall: STDEV '(' numExpression ',' numExpression closeParen;                                   /* 447 */
builtinCall: VAR '(' numExpression closeParen;                                                       /* 448 */
builtinCall: VAR '(' numExpression ',' numExpression closeParen;                                     /* 449 */
builtinCall: ABS '(' numExpression closeParen;                                                       /* 450 */
builtinCall: ABS2 '(' numExpression closeParen;                                                      /* 451 */
builtinCall: ARG '(' numExpression closeParen;                                                       /* 452 */
builtinCall: REAL '(' numExpression closeParen;                                                      /* 453 */
builtinCall: IMAG '(' numExpression closeParen;                                                      /* 454 */
builtinCall: CONJ '(' numExpression closeParen;                                                      /* 455 */
builtinCall: SIGN '(' numExpression closeParen;                                                      /* 456 */
builtinCall: ROUND '(' numExpression closeParen;                                                     /* 457 */
builtinCall: ROUND '(' numExpression ',' numExpression closeParen;                                   /* 458 */
builtinCall: FLOOR '(' numExpression closeParen;                                                     /* 459 */
builtinCall: FLOOR '(' numExpression ',' numExpression closeParen;                                   /* 460 */
builtinCall: CEIL '(' numExpression closeParen;                                                      /* 461 */
builtinCall: CEIL '(' numExpression ',' numExpression closeParen;                                    /* 462 */
builtinCall: TRUNC '(' numExpression closeParen;                                                     /* 463 */
builtinCall: TRUNC '(' numExpression ',' numExpression closeParen;                                   /* 464 */
builtinCall: SQRT '(' numExpression closeParen;                                                      /* 465 */
builtinCall: LOG '(' numExpression closeParen;                                                       /* 466 */
builtinCall: LOG10 '(' numExpression closeParen;                                                     /* 467 */
builtinCall: SIN '(' numExpression closeParen;                                                       /* 468 */
builtinCall: COS '(' numExpression closeParen;                                                       /* 469 */
builtinCall: TAN '(' numExpression closeParen;                                                       /* 470 */
builtinCall: COT '(' numExpression closeParen;                                                       /* 471 */
builtinCall: SEC '(' numExpression closeParen;                                                       /* 472 */
builtinCall: CSC '(' numExpression closeParen;                                                       /* 473 */
builtinCall: ASIN '(' numExpression closeParen;                                                      /* 474 */
builtinCall: ACOS '(' numExpression closeParen;                                                      /* 475 */
builtinCall: ATAN '(' numExpression closeParen;                                                      /* 476 */
builtinCall: ATAN2 '(' numExpression ',' numExpression closeParen;                                   /* 477 */
builtinCall: ACOT '(' numExpression closeParen;                                                      /* 478 */
builtinCall: SINH '(' numExpression closeParen;                                                      /* 479 */
builtinCall: COSH '(' numExpression closeParen;                                                      /* 480 */
builtinCall: TANH '(' numExpression closeParen;                                                      /* 481 */
builtinCall: COTH '(' numExpression closeParen;                                                      /* 482 */
builtinCall: ASINH '(' numExpression closeParen;                                                     /* 483 */
builtinCall: ACOSH '(' numExpression closeParen;                                                     /* 484 */
builtinCall: ATANH '(' numExpression closeParen;                                                     /* 485 */
builtinCall: ACOTH '(' numExpression closeParen;                                                     /* 486 */
builtinCall: SECH '(' numExpression closeParen;                                                      /* 487 */
builtinCall: CSCH '(' numExpression closeParen;                                                      /* 488 */
builtinCall: EXP '(' numExpression closeParen;                                                       /* 489 */
builtinCall: ERF '(' numExpression closeParen;                                                       /* 490 */
builtinCall: GAMMA '(' numExpression closeParen;                                                     /* 491 */
builtinCall: GAMMALN '(' numExpression closeParen;                                                   /* 492 */
builtinCall: BESSJ '(' numExpression ',' numExpression closeParen;                                   /* 493 */
builtinCall: BESSY '(' numExpression ',' numExpression closeParen;                                   /* 494 */
builtinCall: TOK_BESSI '(' numExpression ',' numExpression closeParen;                               /* 495 */
builtinCall: TOK_BESSK '(' numExpression ',' numExpression closeParen;                               /* 496 */
builtinCall: RAND '(' numExpression closeParen;                                                      /* 497 */
builtinCall: LINTERP '(' numExpression ',' numExpression ',' numExpression closeParen;               /* 498 */
builtinCall: INTERP '(' numExpression ',' numExpression ',' numExpression closeParen;                /* 499 */
builtinCall: FITLINE '(' numExpression ',' numExpression closeParen;                                 /* 500 */
builtinCall: FITLINE '(' numExpression ',' numExpression ',' numExpression closeParen;               /* 501 */
builtinCall: FITCHEBY '(' numExpression ',' numExpression ',' numExpression closeParen;              /* 502 */
builtinCall: FITCHEBY '(' numExpression ',' numExpression ',' numExpression ',' numExpression closeParen; /* 503 */
builtinCall: FITPOLY '(' numExpression ',' numExpression ',' numExpression closeParen;               /* 504 */
builtinCall: FITPOLY '(' numExpression ',' numExpression ',' numExpression ',' numExpression closeParen; /* 505 */
builtinCall: FITBASIS '(' numExpression ',' numExpression closeParen;                                /* 506 */
builtinCall: FITBASIS '(' numExpression ',' numExpression ',' numExpression closeParen;              /* 507 */
builtinCall: POLY '(' numExpression ',' numExpression closeParen;                                    /* 508 */
builtinCall: SHIFFT '(' numExpression closeParen;                                                    /* 509 */
builtinCall: SHIFFT '(' numExpression ',' numExpression closeParen;                                  /* 510 */
builtinCall: FFT '(' numExpression closeParen;                                                       /* 511 */
builtinCall: FFT '(' numExpression ',' numExpression closeParen;                                     /* 512 */
builtinCall: IFFT '(' numExpression closeParen;                                                      /* 513 */
builtinCall: IFFT '(' numExpression ',' numExpression closeParen;                                    /* 514 */
builtinCall: FFTS '(' numExpression closeParen;                                                      /* 515 */
builtinCall: FFTS '(' numExpression ',' numExpression closeParen;                                    /* 516 */
builtinCall: IFFTS '(' numExpression closeParen;                                                     /* 517 */
builtinCall: IFFTS '(' numExpression ',' numExpression closeParen;                                   /* 518 */
builtinCall: AROOT '(' numExpression ',' numExpression closeParen;                                   /* 519 */
builtinCall: rootHead ',' numExpression closeParen;                                                  /* 520 */
builtinCall: rootHead ',' numExpression ',' numExpression closeParen;                                /* 521 */
builtinCall: AINTEG '(' numExpression ',' numExpression closeParen;                                  /* 522 */
builtinCall: integHead ',' numExpression closeParen;                                                 /* 523 */
builtinCall: integHead ',' numExpression ',' numExpression closeParen;                               /* 524 */
builtinCall: ADEFINT '(' numExpression ',' numExpression closeParen;                                 /* 525 */
builtinCall: ADEFINT '(' numExpression ',' numExpression ',' numExpression ',' numExpression closeParen; /* 526 */
builtinCall: defintHead ',' numExpression ',' numExpression closeParen;                              /* 527 */
builtinCall: defintHead ',' numExpression ',' numExpression ',' numExpression closeParen;            /* 528 */
builtinCall: ADERIV '(' numExpression ',' numExpression closeParen;                                  /* 529 */
builtinCall: derivHead ',' numExpression closeParen;                                                 /* 530 */
builtinCall: TRANSPOSE '(' expression closeParen;                                                    /* 531 */
builtinCall: DET '(' numExpression closeParen;                                                       /* 532 */
builtinCall: INV '(' numExpression closeParen;                                                       /* 533 */
builtinCall: TRACE '(' numExpression closeParen;                                                     /* 534 */
builtinCall: IDENT '(' numExpression closeParen;                                                     /* 535 */
builtinCall: LINSOL '(' numExpression ',' numExpression closeParen;                                  /* 536 */
builtinCall: LINSOLSVD '(' numExpression ',' numExpression closeParen;                               /* 537 */
builtinCall: SVD '(' numExpression closeParen;                                                       /* 538 */
builtinCall: PACKCOMPLEX '(' numExpression closeParen;                                               /* 539 */
builtinCall: UNPACKCOMPLEX '(' numExpression closeParen;                                             /* 540 */
builtinCall: STRLEN '(' strExpression closeParen;                                                    /* 541 */
builtinCall: STRUPPER '(' strExpression closeParen;                                                  /* 542 */
builtinCall: STRLOWER '(' strExpression closeParen;                                                  /* 543 */
builtinCall: STRPOS '(' strExpression ',' strExpression closeParen;                                  /* 544 */
builtinCall: STRSUB '(' strExpression ',' numExpression closeParen;                                  /* 545 */
builtinCall: STRSUB '(' strExpression ',' numExpression ',' numExpression closeParen;                /* 546 */
builtinCall: STRTONUM '(' strExpression closeParen;                                                  /* 547 */
builtinCall: NUMTOSTR '(' numExpression closeParen;                                                  /* 548 */
builtinCall: SIZE '(' fileName closeParen;                                                           /* 549 */
builtinCall: POS '(' fileName closeParen;                                                            /* 550 */
builtinCall: EOF '(' fileName closeParen;                                                            /* 551 */
builtinCall: EOF '(' INPUT closeParen;                                                               /* 552 */
builtinCall: EXISTS '(' fileName closeParen;                                                         /* 553 */
builtinCall: __HFDI '(' numExpression ',' numExpression ',' numExpression ',' numExpression ',' numExpression ',' numExpression ',' numExpression closeParen; /* 554 */
builtinCall: YNMESSAGE '(' strExpression ',' strExpression closeParen;                               /* 555 */
builtinCall: YNCMESSAGE '(' strExpression ',' strExpression closeParen;                              /* 556 */
builtinCall: OCMESSAGE '(' strExpression ',' strExpression closeParen;                               /* 557 */
builtinCall: ODD '(' numExpression closeParen;                                                       /* 558 */
builtinCall: EVEN '(' numExpression closeParen;                                                      /* 559 */
builtinCall: BITMAP '(' strExpression closeParen;                                                    /* 560 */
builtinCall: MENU '(' numExpression ',' numExpression ',' strExpression closeParen;                  /* 561 */
builtinCall: FOPENDLG '(' strExpression ',' strExpression ',' strExpression closeParen;              /* 562 */
builtinCall: FSAVEDLG '(' strExpression ',' strExpression ',' strExpression closeParen;              /* 563 */
builtinCall: CLOCK;                                                                                  /* 564 */
builtinCall: TIME;                                                                                   /* 565 */
builtinCall: SYSTEM '(' strExpression closeParen;                                                    /* 566 */
builtinStatement: RANDOMIZE;                                                                         /* 567 */
builtinStatement: RANDOMIZE numExpression;                                                           /* 568 */
builtinStatement: SHIFFT '(' plainVariable closeParen;                                               /* 569 */
builtinStatement: SHIFFT '(' plainVariable ',' numExpression closeParen;                             /* 570 */
builtinStatement: FFT '(' plainVariable closeParen;                                                  /* 571 */
builtinStatement: FFT '(' plainVariable ',' numExpression closeParen;                                /* 572 */
builtinStatement: IFFT '(' plainVariable closeParen;                                                 /* 573 */
builtinStatement: IFFT '(' plainVariable ',' numExpression closeParen;                               /* 574 */
builtinStatement: FFTS '(' plainVariable closeParen;                                                 /* 575 */
builtinStatement: FFTS '(' plainVariable ',' numExpression closeParen;                               /* 576 */
builtinStatement: IFFTS '(' plainVariable closeParen;                                                /* 577 */
builtinStatement: IFFTS '(' plainVariable ',' numExpression closeParen;                              /* 578 */
builtinStatement: PACKCOMPLEX '(' numExpression ',' plainVariable closeParen;                        /* 579 */
builtinStatement: UNPACKCOMPLEX '(' numExpression ',' plainVariable closeParen;                      /* 580 */
builtinStatement: STRLEN '(' plainVariable ',' numExpression closeParen;                             /* 581 */
builtinStatement: STRINS '(' plainVariable ',' numExpression ',' strExpression closeParen;           /* 582 */
builtinStatement: STRDEL '(' plainVariable ',' numExpression closeParen;                             /* 583 */
builtinStatement: STRDEL '(' plainVariable ',' numExpression ',' numExpression closeParen;           /* 584 */
builtinStatement: YNMESSAGE '(' strExpression ',' strExpression closeParen;                          /* 585 */
builtinStatement: YNCMESSAGE '(' strExpression ',' strExpression closeParen;                         /* 586 */
builtinStatement: OCMESSAGE '(' strExpression ',' strExpression closeParen;                          /* 587 */
builtinStatement: MESSAGE '(' strExpression ',' strExpression closeParen;                            /* 588 */
builtinStatement: WMESSAGE '(' strExpression ',' strExpression closeParen;                           /* 589 */
builtinStatement: SMESSAGE '(' strExpression ',' strExpression closeParen;                           /* 590 */
builtinStatement: DIRECTORY optEquals strExpression;                                                 /* 591 */
builtinStatement: DLL optEquals TOK_STRING;                                                          /* 592 */
builtinStatement: FREEDLL TOK_STRING;                                                                /* 593 */
builtinStatement: FREEDLL '(' TOK_STRING ')';                                                        /* 594 */
builtinStatement: FREEDLL;                                                                           /* 595 */
builtinStatement: SYSTEM '(' strExpression closeParen;                                               /* 596 */
integMark: %empty;                                                                                   /* 597 */
integHead: INTEG '(' integMark numExpression;                                                        /* 598 */
defintMark: %empty;                                                                                  /* 599 */
defintHead: DEFINT '(' defintMark numExpression;                                                     /* 600 */
derivMark: %empty;                                                                                   /* 601 */
derivHead: DERIV '(' derivMark numExpression;                                                        /* 602 */
rootMark: %empty;                                                                                    /* 603 */
rootHead: ROOT '(' rootMark numExpression;                                                           /* 604 */
numExpression: variableRef;                                                                          /* 605 */
numExpression: callOrBuiltin;                                                                        /* 606 */
numExpression: numTerm;                                                                              /* 607 */
numExpression: error;                                                                                /* 608 */
numTerm: PI;                                                                                         /* 609 */
numTerm: E;                                                                                          /* 610 */
numTerm: MAXNUM;                                                                                     /* 611 */
numTerm: ERRVAL;                                                                                     /* 612 */
numTerm: TOK_DOLLAR;                                                                                 /* 613 */
numTerm: TOK_REAL;                                                                                   /* 614 */
numTerm: TOK_IMAGINARY;                                                                              /* 615 */
numTerm: TOK_INTEGER;                                                                                /* 616 */
numTerm: numExpression '+' numExpression;                                                            /* 617 */
numTerm: numExpression '-' numExpression;                                                            /* 618 */
numTerm: numExpression '*' numExpression;                                                            /* 619 */
numTerm: numExpression '/' numExpression;                                                            /* 620 */
numTerm: numExpression MOD numExpression;                                                            /* 621 */
numTerm: numExpression '^' numExpression;                                                            /* 622 */
numTerm: numExpression TOK_OUTER_ADD numExpression;                                                  /* 623 */
numTerm: numExpression TOK_OUTER_SUBTRACT numExpression;                                             /* 624 */
numTerm: numExpression TOK_OUTER_MULTIPLY numExpression;                                             /* 625 */
numTerm: numExpression TOK_OUTER_DIVIDE numExpression;                                               /* 626 */
numTerm: numExpression TOK_OUTER_POWER numExpression;                                                /* 627 */
numTerm: numExpression '!';                                                                          /* 628 */
numTerm: '-' numExpression %prec '*';                                                                /* 629 */
numTerm: '+' numExpression %prec '*';                                                                /* 630 */
numTerm: '(' range closeParen;                                                                       /* 631 */
numTerm: '(' numTerm closeParen;                                                                     /* 632 */
strExpression: variableRef;                                                                          /* 633 */
strExpression: callOrBuiltin;                                                                        /* 634 */
strExpression: strTerm;                                                                              /* 635 */
strExpression: error;                                                                                /* 636 */
strTerm: TOK_STRING;                                                                                 /* 637 */
strTerm: strExpression '&' strExpression;                                                            /* 638 */
strTerm: '(' strTerm closeParen;                                                                     /* 639 */
condition: variableRef;                                                                              /* 640 */
condition: callOrBuiltin;                                                                            /* 641 */
condition: boolTerm;                                                                                 /* 642 */
condition: error;                                                                                    /* 643 */
boolTerm: boolConstant;                                                                              /* 644 */
boolTerm: compareOperand compareTail;                                                                /* 645 */
boolTerm: compareName compareTail;                                                                   /* 646 */
boolTerm: compareIndexedName compareTail;                                                            /* 647 */
boolTerm: compareOperand compareNameTail;                                                            /* 648 */
boolTerm: compareName compareNameTail;                                                               /* 649 */
boolTerm: compareIndexedName compareNameTail;                                                        /* 650 */
boolTerm: compareOperand relOp TOK_NAME indexSuffix;                                                 /* 651 */
boolTerm: compareName relOp TOK_NAME indexSuffix;                                                    /* 652 */
boolTerm: compareIndexedName relOp TOK_NAME indexSuffix;                                             /* 653 */
boolTerm: memberOperand IN memberOperand;                                                            /* 654 */
boolTerm: condition AND condition;                                                                   /* 655 */
boolTerm: condition XOR condition;                                                                   /* 656 */
boolTerm: condition OR condition;                                                                    /* 657 */
boolTerm: NOT condition;                                                                             /* 658 */
boolTerm: '(' boolTerm closeParen;                                                                   /* 659 */
boolConstant: TRUE;                                                                                  /* 660 */
boolConstant: FALSE;                                                                                 /* 661 */
memberOperand: compareOperand;                                                                       /* 662 */
memberOperand: variableRef;                                                                          /* 663 */
compareOperand: numTerm;                                                                             /* 664 */
compareOperand: strTerm;                                                                             /* 665 */
compareOperand: boolConstant;                                                                        /* 666 */
compareOperand: callOrBuiltin;                                                                       /* 667 */
compareName: TOK_NAME;                                                                               /* 668 */
compareIndexedName: TOK_NAME indexSuffix;                                                            /* 669 */
compareTail: relOp numTerm;                                                                          /* 670 */
compareTail: relOp strTerm;                                                                          /* 671 */
compareTail: relOp boolConstant;                                                                     /* 672 */
compareTail: relOp callOrBuiltin;                                                                    /* 673 */
compareNameTail: relOp TOK_NAME;                                                                     /* 674 */
relOp: '=';                                                                                          /* 675 */
relOp: "<>";                                                                                         /* 676 */
relOp: ">";                                                                                          /* 677 */
relOp: ">=";                                                                                         /* 678 */
relOp: "<";                                                                                          /* 679 */
relOp: "<=";                                                                                         /* 680 */
functionDefinition: functionHead newline block;                                                      /* 681 */
functionDefinition: functionHead '=' expression optSemicolon;                                        /* 682 */
functionHead: FUNCTION functionDefName '(' optParameters closeParen;                                 /* 683 */
functionDefName: TOK_NAME;                                                                           /* 684 */
optParameters: %empty;                                                                               /* 685 */
optParameters: parameters;                                                                           /* 686 */
parameters: parameterName;                                                                           /* 687 */
parameters: parameters ',' parameterName;                                                            /* 688 */
parameters: error;                                                                                   /* 689 */
parameters: parameters error;                                                                        /* 690 */
parameters: parameters ',' error;                                                                    /* 691 */
parameterName: TOK_NAME;                                                                             /* 692 */
dllDeclaration: DFUNC dllFunction;                                                                   /* 693 */
dllDeclaration: DFUNC newline TOK_BLOCK dllFunctionList TOK_END_BLOCK;                               /* 694 */
dllDeclaration: SDFUNC dllStdFunction;                                                               /* 695 */
dllDeclaration: SDFUNC newline TOK_BLOCK dllStdFunctionList TOK_END_BLOCK;                           /* 696 */
dllDeclaration: DVAR dllVariable;                                                                    /* 697 */
dllDeclaration: DVAR newline TOK_BLOCK dllVariableList TOK_END_BLOCK;                                /* 698 */
optAlias: %empty;                                                                                    /* 699 */
optAlias: ':' TOK_NAME;                                                                              /* 700 */
optSemicolon: %empty;                                                                                /* 701 */
optSemicolon: ';';                                                                                   /* 702 */
dllFunction: dllFunctionHead '(' optDllParameters closeParen optAlias optSemicolon;                  /* 703 */
dllStdFunction: dllStdFunctionHead '(' optDllParameters closeParen optAlias optSemicolon;            /* 704 */
dllVariable: dllVariableHead optAlias optSemicolon;                                                  /* 705 */
optDllFunction: %empty;                                                                              /* 706 */
optDllFunction: dllFunction;                                                                         /* 707 */
optDllStdFunction: %empty;                                                                           /* 708 */
optDllStdFunction: dllStdFunction;                                                                   /* 709 */
optDllVariable: %empty;                                                                              /* 710 */
optDllVariable: dllVariable;                                                                         /* 711 */
dllFunctionList: optDllFunction;                                                                     /* 712 */
dllFunctionList: dllFunctionList newline optDllFunction;                                             /* 713 */
dllStdFunctionList: optDllStdFunction;                                                               /* 714 */
dllStdFunctionList: dllStdFunctionList newline optDllStdFunction;                                    /* 715 */
dllVariableList: optDllVariable;                                                                     /* 716 */
dllVariableList: dllVariableList newline optDllVariable;                                             /* 717 */
dllFunctionHead: optReturnType TOK_NAME;                                                             /* 718 */
dllStdFunctionHead: optReturnType TOK_NAME;                                                          /* 719 */
dllVariableHead: nativeTypeKeyword TOK_NAME '(' ')';                                                 /* 720 */
dllVariableHead: TOK_NAME '(' nativeTypeKeyword ')';                                                 /* 721 */
dllVariableHead: TOK_NAME '(' nativeTypeKeyword TOK_NAME ')';                                        /* 722 */
dllVariableHead: VOID TOK_NAME '(' nativeTypeKeyword ')';                                            /* 723 */
dllVariableHead: VOID TOK_NAME '(' nativeTypeKeyword TOK_NAME ')';                                   /* 724 */
dllVariableHead: '&' TOK_NAME '(' ')';                                                               /* 725 */
optReturnType: %empty;                                                                               /* 726 */
optReturnType: VOID;                                                                                 /* 727 */
optReturnType: nativeTypeKeyword;                                                                    /* 728 */
optDllParameters: %empty;                                                                            /* 729 */
optDllParameters: dllParameters;                                                                     /* 730 */
dllParameters: dllParameter;                                                                         /* 731 */
dllParameters: dllParameters ',' dllParameter;                                                       /* 732 */
dllParameters: dllParameters ',' error;                                                              /* 733 */
dllParameters: dllParameters error;                                                                  /* 734 */
dllParameter: namedType;                                                                             /* 735 */
dllParameter: nativeTypeKeyword '&';                                                                 /* 736 */
dllParameter: nativeTypeKeyword '&' TOK_NAME;                                                        /* 737 */
dllParameter: namedType '[' ']';                                                                     /* 738 */
dllParameter: namedType '[' ']' '[' ']';                                                             /* 739 */
dllParameter: callbackType;                                                                          /* 740 */
dllParameter: structType;                                                                            /* 741 */
nativeTypeKeyword: CHAR;                                                                             /* 742 */
nativeTypeKeyword: UCHAR;                                                                            /* 743 */
nativeTypeKeyword: UNSIGNED CHAR;                                                                    /* 744 */
nativeTypeKeyword: SHORT;                                                                            /* 745 */
nativeTypeKeyword: USHORT;                                                                           /* 746 */
nativeTypeKeyword: UNSIGNED SHORT;                                                                   /* 747 */
nativeTypeKeyword: INT;                                                                              /* 748 */
nativeTypeKeyword: UINT;                                                                             /* 749 */
nativeTypeKeyword: UNSIGNED INT;                                                                     /* 750 */
nativeTypeKeyword: FLOAT;                                                                            /* 751 */
nativeTypeKeyword: DOUBLE;                                                                           /* 752 */
nativeTypeKeyword: COMPLEX;                                                                          /* 753 */
namedType: nativeTypeKeyword;                                                                        /* 754 */
namedType: nativeTypeKeyword TOK_NAME;                                                               /* 755 */
callbackMark: %empty;                                                                                /* 756 */
callbackType: optReturnType FUNCTION callbackMark '(' optCallbackParameters closeParen;              /* 757 */
callbackNameMark: %empty;                                                                            /* 758 */
callbackType: optReturnType FUNCTION TOK_NAME callbackNameMark '(' optCallbackParameters closeParen; /* 759 */
optCallbackParameters: %empty;                                                                       /* 760 */
optCallbackParameters: callbackParameters;                                                           /* 761 */
callbackParameters: callbackParameter;                                                               /* 762 */
callbackParameters: callbackParameters ',' callbackParameter;                                        /* 763 */
callbackParameters: callbackParameters ',' error;                                                    /* 764 */
callbackParameters: callbackParameters error;                                                        /* 765 */
callbackParameter: callbackParamType;                                                                /* 766 */
callbackGroupMark: %empty;                                                                           /* 767 */
callbackParameter: '{' callbackGroupMark callbackParamType;                                          /* 768 */
callbackParameter: callbackParamType '}';                                                            /* 769 */
optTilde: %empty;                                                                                    /* 770 */
optTilde: '~';                                                                                       /* 771 */
callbackParamType: namedType;                                                                        /* 772 */
callbackParamType: nativeTypeKeyword '&';                                                            /* 773 */
callbackParamType: nativeTypeKeyword '&' TOK_NAME;                                                   /* 774 */
callbackParamType: namedType '[' TOK_INTEGER ']' optTilde;                                           /* 775 */
callbackParamType: namedType '[' '#' TOK_INTEGER ']' optTilde;                                       /* 776 */
callbackParamType: namedType '[' TOK_NAME ']' optTilde;                                              /* 777 */
callbackParamType: namedType '[' TOK_INTEGER ']' '[' TOK_INTEGER ']' optTilde;                       /* 778 */
callbackParamType: namedType '[' '#' TOK_INTEGER ']' '[' TOK_INTEGER ']' optTilde;                   /* 779 */
callbackParamType: namedType '[' '#' TOK_INTEGER ']' '[' TOK_NAME ']' optTilde;                      /* 780 */
callbackParamType: namedType '[' '#' TOK_INTEGER ']' '[' '#' TOK_INTEGER ']' optTilde;               /* 781 */
callbackParamType: namedType '[' TOK_INTEGER ']' '[' '#' TOK_INTEGER ']' optTilde;                   /* 782 */
callbackParamType: namedType '[' TOK_NAME ']' '[' TOK_INTEGER ']' optTilde;                          /* 783 */
callbackParamType: namedType '[' TOK_NAME ']' '[' '#' TOK_INTEGER ']' optTilde;                      /* 784 */
callbackParamType: namedType '[' TOK_NAME ']' '[' TOK_NAME ']' optTilde;                             /* 785 */
callbackParamType: namedType '[' TOK_INTEGER ']' '[' TOK_NAME ']' optTilde;                          /* 786 */
structMark: %empty;                                                                                  /* 787 */
structType: '{' structMark structFields closeBrace;                                                  /* 788 */
structFields: structField;                                                                           /* 789 */
structFields: structFields ',' structField;                                                          /* 790 */
structFields: structFields ',' error;                                                                /* 791 */
structFields: structFields error;                                                                    /* 792 */
structField: namedType;                                                                              /* 793 */
structField: nativeTypeKeyword '&';                                                                  /* 794 */
structField: nativeTypeKeyword '&' TOK_NAME;                                                         /* 795 */
structField: namedType '[' ']';                                                                      /* 796 */
structField: namedType '[' TOK_INTEGER ']' optTilde;                                                 /* 797 */
structField: namedType '[' ']' '[' ']';                                                              /* 798 */
structField: namedType '[' TOK_INTEGER ']' '[' TOK_INTEGER ']' optTilde;                             /* 799 */
structField: callbackType;                                                                           /* 800 */
closeParen: ')';                                                                                     /* 801 */
closeBracket: ']';                                                                                   /* 802 */
closeBrace: '}';                                                                                     /* 803 */
semicolon: ';';                                                                                      /* 804 */
newline: '\n';                                                                                       /* 805 */
/* Any operand in any number of parentheses is an operand. A name, an
 * indexed name or a call in one pair of parentheses is read by the rules
 * above (394, 398, 411, 413); the rules below take further pairs, and a
 * parenthesised name or indexed name on either side of a comparison or as
 * an argument. The paren... symbols stand for an operand whose closing
 * parenthesis is followed by another one, a comparison operator or the end
 * of an argument, so the choice waits until that token is seen. */
parenName: '(' TOK_NAME closeParen;                                                                  /* 806 */
parenName: '(' parenName closeParen;                                                                 /* 807 */
varName: '(' parenName closeParen;                                                                   /* 808 */
compareName: parenName;                                                                              /* 809 */
compareNameTail: relOp parenName;                                                                    /* 810 */
argument: parenName;                                                                                 /* 811 */
parenIndexed: '(' TOK_NAME indexSuffix closeParen;                                                   /* 812 */
parenIndexed: '(' parenIndexed closeParen;                                                           /* 813 */
indexedVariable: '(' parenIndexed closeParen;                                                        /* 814 */
compareIndexedName: parenIndexed;                                                                    /* 815 */
boolTerm: compareOperand relOp parenIndexed;                                                         /* 816 */
boolTerm: compareName relOp parenIndexed;                                                            /* 817 */
boolTerm: compareIndexedName relOp parenIndexed;                                                     /* 818 */
parenCall: '(' functionCall closeParen;                                                              /* 819 */
parenCall: '(' builtinCall closeParen;                                                               /* 820 */
parenCall: '(' parenCall closeParen;                                                                 /* 821 */
callOrBuiltin: '(' parenCall closeParen;                                                             /* 822 */

%%
