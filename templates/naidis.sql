-- A small Estonian company: a chart of accounts along the lines of the
-- annual report of a small company (balance sheet, income statement in the
-- form of scheme 1, cash-flow statement by the direct method), the VAT rates
-- in use, and a few sample clients, items and dimensions to start from.
--
-- Balance sheet and income statement amounts are credit minus debit: a row
-- signed "-" (Aktiva, Kulu) is shown negated, one signed "+" (Passiva, Tulu)
-- as it is. Cash-flow rows take payments negative and receipts positive, so
-- their sign only says which way the money usually goes.

-- Balance sheet ("B").
insert into ACCTYPE (ROWNO, NAME, REPORT, ROWTYPE, SIGN) values
  ('1',    'Aktiva',                                         'B', 'S', '-'),
  ('11',   'Käibevarad',                                     'B', 'S', '-'),
  ('111',  'Raha',                                           'B', 'A', '-'),
  ('112',  'Lühiajalised finantsinvesteeringud',             'B', 'A', '-'),
  ('113',  'Nõuded ja ettemaksed',                           'B', 'A', '-'),
  ('114',  'Varud',                                          'B', 'A', '-'),
  ('12',   'Põhivarad',                                      'B', 'S', '-'),
  ('121',  'Pikaajalised finantsinvesteeringud',             'B', 'A', '-'),
  ('122',  'Kinnisvarainvesteeringud',                       'B', 'A', '-'),
  ('123',  'Materiaalsed põhivarad',                         'B', 'A', '-'),
  ('124',  'Immateriaalsed põhivarad',                       'B', 'A', '-'),
  ('2',    'Passiva',                                        'B', 'S', '+'),
  ('21',   'Kohustised',                                     'B', 'S', '+'),
  ('211',  'Lühiajalised kohustised',                        'B', 'S', '+'),
  ('2111', 'Laenukohustised',                                'B', 'A', '+'),
  ('2112', 'Võlad ja ettemaksed',                            'B', 'A', '+'),
  ('2113', 'Eraldised',                                      'B', 'A', '+'),
  ('212',  'Pikaajalised kohustised',                        'B', 'S', '+'),
  ('2121', 'Laenukohustised',                                'B', 'A', '+'),
  ('2122', 'Eraldised',                                      'B', 'A', '+'),
  ('22',   'Omakapital',                                     'B', 'S', '+'),
  ('221',  'Osakapital nimiväärtuses',                       'B', 'A', '+'),
  ('222',  'Ülekurss',                                       'B', 'A', '+'),
  ('223',  'Kohustuslik reservkapital',                      'B', 'A', '+'),
  ('224',  'Muud reservid',                                  'B', 'A', '+'),
  ('225',  'Eelmiste perioodide jaotamata kasum (kahjum)',   'B', 'A', '+'),
  ('226',  'Aruandeaasta kasum (kahjum)',                    'B', 'A', '+');

-- Income statement ("P"); the closing "Kasum" line is the year's profit.
insert into ACCTYPE (ROWNO, NAME, REPORT, ROWTYPE, SIGN) values
  ('1',   'Ärikasum (-kahjum)',                                               'P', 'S', '+'),
  ('11',  'Müügitulu',                                                        'P', 'A', '+'),
  ('12',  'Muud äritulud',                                                    'P', 'A', '+'),
  ('13',  'Valmis- ja lõpetamata toodangu varude jääkide muutus',             'P', 'A', '+'),
  ('14',  'Kapitaliseeritud väljaminekud oma tarbeks põhivara valmistamisel', 'P', 'A', '+'),
  ('15',  'Kaubad, toore, materjal ja teenused',                              'P', 'A', '-'),
  ('16',  'Mitmesugused tegevuskulud',                                        'P', 'A', '-'),
  ('17',  'Tööjõukulud',                                                      'P', 'S', '-'),
  ('171', 'Palgakulu',                                                        'P', 'A', '-'),
  ('172', 'Sotsiaalmaksud',                                                   'P', 'A', '-'),
  ('18',  'Põhivarade kulum ja väärtuse langus',                              'P', 'A', '-'),
  ('19',  'Muud ärikulud',                                                    'P', 'A', '-'),
  ('2',   'Finantstulud ja -kulud',                                           'P', 'S', '+'),
  ('21',  'Intressitulud',                                                    'P', 'A', '+'),
  ('22',  'Intressikulud',                                                    'P', 'A', '-'),
  ('23',  'Muud finantstulud ja -kulud',                                      'P', 'A', '+'),
  ('3',   'Tulumaks',                                                         'P', 'A', '-');

-- Cash-flow statement ("C"), direct method.
insert into ACCTYPE (ROWNO, NAME, REPORT, ROWTYPE, SIGN) values
  ('1',  'Rahavood äritegevusest',                                          'C', 'S', '+'),
  ('11', 'Laekumised kaupade või teenuste müügist',                         'C', 'A', '+'),
  ('12', 'Maksed tarnijatele kaupade ja teenuste eest',                     'C', 'A', '-'),
  ('13', 'Maksed töötajatele',                                              'C', 'A', '-'),
  ('14', 'Makstud maksud',                                                  'C', 'A', '-'),
  ('15', 'Muud laekumised äritegevusest',                                   'C', 'A', '+'),
  ('16', 'Muud maksed äritegevusest',                                       'C', 'A', '-'),
  ('2',  'Rahavood investeerimistegevusest',                                'C', 'S', '+'),
  ('21', 'Tasutud materiaalsete ja immateriaalsete põhivarade soetamisel',  'C', 'A', '-'),
  ('22', 'Laekunud materiaalsete ja immateriaalsete põhivarade müügist',    'C', 'A', '+'),
  ('23', 'Antud laenud',                                                    'C', 'A', '-'),
  ('24', 'Antud laenude tagasimaksed',                                      'C', 'A', '+'),
  ('25', 'Tasutud finantsinvesteeringute soetamisel',                       'C', 'A', '-'),
  ('26', 'Laekunud finantsinvesteeringute müügist',                         'C', 'A', '+'),
  ('27', 'Laekunud intressid',                                              'C', 'A', '+'),
  ('28', 'Laekunud dividendid',                                             'C', 'A', '+'),
  ('3',  'Rahavood finantseerimistegevusest',                               'C', 'S', '+'),
  ('31', 'Saadud laenud',                                                   'C', 'A', '+'),
  ('32', 'Saadud laenude tagasimaksed',                                     'C', 'A', '-'),
  ('33', 'Kapitalirendi maksed',                                            'C', 'A', '-'),
  ('34', 'Makstud intressid',                                               'C', 'A', '-'),
  ('35', 'Makstud dividendid',                                              'C', 'A', '-'),
  ('36', 'Laekumised osade või aktsiate emiteerimisest',                    'C', 'A', '+');

-- Chart of accounts. Every detail account feeds a balance-sheet row; income
-- and expense accounts feed the year's profit there as well as their
-- income-statement row. Cash-flow rows sit on the counter-accounts of
-- payments and receipts (never on the cash and bank accounts themselves):
-- CASHFLOWD for payments, CASHFLOWC for receipts. A payment or a receipt may
-- name any account, so every other detail account carries both, and the
-- statement shows all the money that moved: VAT with the sales' and the
-- purchases' lines, an account that money seldom moves on with the line of
-- its kind.
insert into ACCOUNTS (ACCOUNT, NAME, DC, ROWTYPE, BALANCEROW, PROFITROW, CASHFLOWD, CASHFLOWC, CLIENTCHECK) values
  ('1',    'VARAD',                                                  'D', 'S', NULL,   NULL,  NULL, NULL, NULL),
  ('10',   'Raha',                                                   'D', 'S', NULL,   NULL,  NULL, NULL, NULL),
  ('1000', 'Kassa',                                                  'D', 'A', '111',  NULL,  NULL, NULL, NULL),
  ('1010', 'Arvelduskonto pangas',                                   'D', 'A', '111',  NULL,  NULL, NULL, NULL),
  ('11',   'Lühiajalised finantsinvesteeringud',                     'D', 'S', NULL,   NULL,  NULL, NULL, NULL),
  ('1100', 'Lühiajalised finantsinvesteeringud',                     'D', 'A', '112',  NULL,  '25', '26', NULL),
  ('12',   'Nõuded ja ettemaksed',                                   'D', 'S', NULL,   NULL,  NULL, NULL, NULL),
  ('1200', 'Nõuded ostjate vastu',                                   'D', 'A', '113',  NULL,  '11', '11', '1'),
  ('1210', 'Ebatõenäoliselt laekuvad nõuded',                        'C', 'A', '113',  NULL,  '11', '11', NULL),
  ('1220', 'Nõuded aruandvatele isikutele',                          'D', 'A', '113',  NULL,  '16', '15', NULL),
  ('1230', 'Antud laenud',                                           'D', 'A', '113',  NULL,  '23', '24', NULL),
  ('1240', 'Muud lühiajalised nõuded',                               'D', 'A', '113',  NULL,  '16', '15', NULL),
  ('1250', 'Ettemaksed tarnijatele',                                 'D', 'A', '113',  NULL,  '12', '12', NULL),
  ('1260', 'Ettemakstud tulevaste perioodide kulud',                 'D', 'A', '113',  NULL,  '12', '12', NULL),
  ('13',   'Maksude ettemaksed ja tagasinõuded',                     'D', 'S', NULL,   NULL,  NULL, NULL, NULL),
  ('1300', 'Sisendkäibemaks',                                        'D', 'A', '113',  NULL,  '12', '12', NULL),
  ('1310', 'Ettemaksukonto',                                         'D', 'A', '113',  NULL,  '14', '14', NULL),
  ('14',   'Varud',                                                  'D', 'S', NULL,   NULL,  NULL, NULL, NULL),
  ('1400', 'Tooraine ja materjal',                                   'D', 'A', '114',  NULL,  '12', '12', NULL),
  ('1410', 'Lõpetamata toodang',                                     'D', 'A', '114',  NULL,  '12', '12', NULL),
  ('1420', 'Valmistoodang',                                          'D', 'A', '114',  NULL,  '12', '12', NULL),
  ('1430', 'Müügiks ostetud kaubad',                                 'D', 'A', '114',  NULL,  '12', '12', NULL),
  ('1440', 'Ettemaksed varude eest',                                 'D', 'A', '114',  NULL,  '12', '12', NULL),
  ('15',   'Pikaajalised finantsinvesteeringud',                     'D', 'S', NULL,   NULL,  NULL, NULL, NULL),
  ('1500', 'Pikaajalised finantsinvesteeringud',                     'D', 'A', '121',  NULL,  '25', '26', NULL),
  ('16',   'Kinnisvarainvesteeringud',                               'D', 'S', NULL,   NULL,  NULL, NULL, NULL),
  ('1600', 'Kinnisvarainvesteeringud',                               'D', 'A', '122',  NULL,  '21', '22', NULL),
  ('17',   'Materiaalsed põhivarad',                                 'D', 'S', NULL,   NULL,  NULL, NULL, NULL),
  ('1700', 'Maa',                                                    'D', 'A', '123',  NULL,  '21', '22', NULL),
  ('1710', 'Ehitised',                                               'D', 'A', '123',  NULL,  '21', '22', NULL),
  ('1711', 'Ehitiste akumuleeritud kulum',                           'C', 'A', '123',  NULL,  '21', '22', NULL),
  ('1720', 'Masinad ja seadmed',                                     'D', 'A', '123',  NULL,  '21', '22', NULL),
  ('1721', 'Masinate ja seadmete akumuleeritud kulum',               'C', 'A', '123',  NULL,  '21', '22', NULL),
  ('1730', 'Muu inventar, tööriistad ja sisseseade',                 'D', 'A', '123',  NULL,  '21', '22', NULL),
  ('1731', 'Muu inventari akumuleeritud kulum',                      'C', 'A', '123',  NULL,  '21', '22', NULL),
  ('1740', 'Lõpetamata ehitised ja ettemaksed põhivara eest',        'D', 'A', '123',  NULL,  '21', '22', NULL),
  ('18',   'Immateriaalsed põhivarad',                               'D', 'S', NULL,   NULL,  NULL, NULL, NULL),
  ('1800', 'Immateriaalsed põhivarad',                               'D', 'A', '124',  NULL,  '21', '22', NULL),
  ('1801', 'Immateriaalsete põhivarade akumuleeritud amortisatsioon', 'C', 'A', '124', NULL,  '21', '22', NULL),

  ('2',    'KOHUSTISED',                                             'C', 'S', NULL,   NULL,  NULL, NULL, NULL),
  ('20',   'Lühiajalised laenukohustised',                           'C', 'S', NULL,   NULL,  NULL, NULL, NULL),
  ('2000', 'Lühiajalised pangalaenud',                               'C', 'A', '2111', NULL,  '32', '31', NULL),
  ('2010', 'Pikaajaliste laenude tagasimaksed järgmisel perioodil',  'C', 'A', '2111', NULL,  '32', '31', NULL),
  ('21',   'Võlad tarnijatele',                                      'C', 'S', NULL,   NULL,  NULL, NULL, NULL),
  ('2100', 'Võlad tarnijatele',                                      'C', 'A', '2112', NULL,  '12', '12', '1'),
  ('22',   'Võlad töövõtjatele',                                     'C', 'S', NULL,   NULL,  NULL, NULL, NULL),
  ('2200', 'Palgavõlg',                                              'C', 'A', '2112', NULL,  '13', '13', NULL),
  ('2210', 'Puhkusetasude kohustis',                                 'C', 'A', '2112', NULL,  '13', '13', NULL),
  ('2220', 'Võlad aruandvatele isikutele',                           'C', 'A', '2112', NULL,  '16', '15', NULL),
  ('23',   'Maksuvõlad',                                             'C', 'S', NULL,   NULL,  NULL, NULL, NULL),
  ('2300', 'Käibemaks müügilt',                                      'C', 'A', '2112', NULL,  '11', '11', NULL),
  ('2310', 'Tasumisele kuuluv käibemaks',                            'C', 'A', '2112', NULL,  '14', '14', NULL),
  ('2320', 'Üksikisiku tulumaks',                                    'C', 'A', '2112', NULL,  '14', '14', NULL),
  ('2330', 'Sotsiaalmaks',                                           'C', 'A', '2112', NULL,  '14', '14', NULL),
  ('2340', 'Töötuskindlustusmakse',                                  'C', 'A', '2112', NULL,  '14', '14', NULL),
  ('2350', 'Kohustusliku kogumispensioni makse',                     'C', 'A', '2112', NULL,  '14', '14', NULL),
  ('2360', 'Ettevõtte tulumaks',                                     'C', 'A', '2112', NULL,  '14', '14', NULL),
  ('24',   'Muud võlad',                                             'C', 'S', NULL,   NULL,  NULL, NULL, NULL),
  ('2400', 'Muud lühiajalised võlad',                                'C', 'A', '2112', NULL,  '16', '15', NULL),
  ('2410', 'Dividendivõlg',                                          'C', 'A', '2112', NULL,  '35', '35', NULL),
  ('2420', 'Intressivõlad',                                          'C', 'A', '2112', NULL,  '34', '34', NULL),
  ('25',   'Saadud ettemaksed',                                      'C', 'S', NULL,   NULL,  NULL, NULL, NULL),
  ('2500', 'Ostjate ettemaksed',                                     'C', 'A', '2112', NULL,  '11', '11', NULL),
  ('26',   'Lühiajalised eraldised',                                 'C', 'S', NULL,   NULL,  NULL, NULL, NULL),
  ('2600', 'Lühiajalised eraldised',                                 'C', 'A', '2113', NULL,  '16', '15', NULL),
  ('27',   'Pikaajalised laenukohustised',                           'C', 'S', NULL,   NULL,  NULL, NULL, NULL),
  ('2700', 'Pikaajalised pangalaenud',                               'C', 'A', '2121', NULL,  '32', '31', NULL),
  ('2710', 'Kapitalirendi kohustised',                               'C', 'A', '2121', NULL,  '33', '33', NULL),
  ('2720', 'Muud pikaajalised laenud',                               'C', 'A', '2121', NULL,  '32', '31', NULL),
  ('28',   'Pikaajalised eraldised',                                 'C', 'S', NULL,   NULL,  NULL, NULL, NULL),
  ('2800', 'Pikaajalised eraldised',                                 'C', 'A', '2122', NULL,  '16', '15', NULL),

  ('3',    'OMAKAPITAL',                                             'C', 'S', NULL,   NULL,  NULL, NULL, NULL),
  ('30',   'Osakapital ja ülekurss',                                 'C', 'S', NULL,   NULL,  NULL, NULL, NULL),
  ('3000', 'Osakapital nimiväärtuses',                               'C', 'A', '221',  NULL,  '36', '36', NULL),
  ('3010', 'Ülekurss',                                               'C', 'A', '222',  NULL,  '36', '36', NULL),
  ('31',   'Reservid',                                               'C', 'S', NULL,   NULL,  NULL, NULL, NULL),
  ('3100', 'Kohustuslik reservkapital',                              'C', 'A', '223',  NULL,  '35', '36', NULL),
  ('3110', 'Muud reservid',                                          'C', 'A', '224',  NULL,  '35', '36', NULL),
  ('32',   'Jaotamata kasum',                                        'C', 'S', NULL,   NULL,  NULL, NULL, NULL),
  ('3200', 'Eelmiste perioodide jaotamata kasum (kahjum)',           'C', 'A', '225',  NULL,  '35', '36', NULL),
  ('3210', 'Aruandeaasta kasum (kahjum)',                            'C', 'A', '226',  NULL,  '35', '36', NULL),

  ('4',    'TULUD',                                                  'C', 'S', NULL,   NULL,  NULL, NULL, NULL),
  ('40',   'Müügitulu',                                              'C', 'S', NULL,   NULL,  NULL, NULL, NULL),
  ('4000', 'Müügitulu kaupadelt',                                    'C', 'A', '226',  '11',  '11', '11', NULL),
  ('4010', 'Müügitulu teenustelt',                                   'C', 'A', '226',  '11',  '11', '11', NULL),
  ('4020', 'Müügitulu ühendusesisesest käibest ja ekspordist',       'C', 'A', '226',  '11',  '11', '11', NULL),
  ('41',   'Muud äritulud',                                          'C', 'S', NULL,   NULL,  NULL, NULL, NULL),
  ('4100', 'Kasum põhivara müügist',                                 'C', 'A', '226',  '12',  '22', '22', NULL),
  ('4110', 'Sihtfinantseerimise tulu',                               'C', 'A', '226',  '12',  '15', '15', NULL),
  ('4120', 'Muud äritulud',                                          'C', 'A', '226',  '12',  '16', '15', NULL),
  ('42',   'Toodangu varude muutus ja kapitaliseeritud väljaminekud', 'C', 'S', NULL,  NULL,  NULL, NULL, NULL),
  ('4200', 'Valmis- ja lõpetamata toodangu varude jääkide muutus',   'C', 'A', '226',  '13',  '16', '15', NULL),
  ('4210', 'Kapitaliseeritud väljaminekud oma tarbeks põhivara valmistamisel', 'C', 'A', '226', '14', '16', '15', NULL),
  ('43',   'Finantstulud',                                           'C', 'S', NULL,   NULL,  NULL, NULL, NULL),
  ('4300', 'Intressitulud',                                          'C', 'A', '226',  '21',  '27', '27', NULL),
  ('4310', 'Kasum finantsinvesteeringutelt',                         'C', 'A', '226',  '23',  '28', '28', NULL),
  ('4320', 'Kasum valuutakursi muutustest',                          'C', 'A', '226',  '23',  '16', '15', NULL),

  ('5',    'KULUD',                                                  'D', 'S', NULL,   NULL,  NULL, NULL, NULL),
  ('50',   'Kaubad, toore, materjal ja teenused',                    'D', 'S', NULL,   NULL,  NULL, NULL, NULL),
  ('5000', 'Müüdud kaupade soetusmaksumus',                          'D', 'A', '226',  '15',  '12', '12', NULL),
  ('5010', 'Tooraine ja materjal',                                   'D', 'A', '226',  '15',  '12', '12', NULL),
  ('5020', 'Allhanketööd ja ostetud teenused',                       'D', 'A', '226',  '15',  '12', '12', NULL),
  ('51',   'Mitmesugused tegevuskulud',                              'D', 'S', NULL,   NULL,  NULL, NULL, NULL),
  ('5100', 'Ruumide üür',                                            'D', 'A', '226',  '16',  '12', '12', NULL),
  ('5110', 'Kommunaalkulud',                                         'D', 'A', '226',  '16',  '12', '12', NULL),
  ('5120', 'Side- ja postikulud',                                    'D', 'A', '226',  '16',  '12', '12', NULL),
  ('5130', 'Kontoritarbed',                                          'D', 'A', '226',  '16',  '12', '12', NULL),
  ('5140', 'Sõidukite kulud',                                        'D', 'A', '226',  '16',  '12', '12', NULL),
  ('5150', 'Lähetuskulud',                                           'D', 'A', '226',  '16',  '16', '15', NULL),
  ('5160', 'Raamatupidamis- ja õigusteenused',                       'D', 'A', '226',  '16',  '12', '12', NULL),
  ('5170', 'Pangateenuste tasud',                                    'D', 'A', '226',  '16',  '16', '15', NULL),
  ('5180', 'Reklaami- ja turunduskulud',                             'D', 'A', '226',  '16',  '12', '12', NULL),
  ('5190', 'Muud tegevuskulud',                                      'D', 'A', '226',  '16',  '16', '15', NULL),
  ('52',   'Tööjõukulud',                                            'D', 'S', NULL,   NULL,  NULL, NULL, NULL),
  ('5200', 'Palgakulu',                                              'D', 'A', '226',  '171', '13', '13', NULL),
  ('5210', 'Puhkusetasud',                                           'D', 'A', '226',  '171', '13', '13', NULL),
  ('5220', 'Sotsiaalmaks',                                           'D', 'A', '226',  '172', '14', '14', NULL),
  ('5230', 'Töötuskindlustusmakse (tööandja)',                       'D', 'A', '226',  '172', '14', '14', NULL),
  ('53',   'Põhivarade kulum ja väärtuse langus',                    'D', 'S', NULL,   NULL,  NULL, NULL, NULL),
  ('5300', 'Materiaalse põhivara kulum',                             'D', 'A', '226',  '18',  '16', '15', NULL),
  ('5310', 'Immateriaalse põhivara amortisatsioon',                  'D', 'A', '226',  '18',  '16', '15', NULL),
  ('54',   'Muud ärikulud',                                          'D', 'S', NULL,   NULL,  NULL, NULL, NULL),
  ('5400', 'Kahjum põhivara müügist',                                'D', 'A', '226',  '19',  '16', '15', NULL),
  ('5410', 'Ebatõenäoliselt laekuvad nõuded',                        'D', 'A', '226',  '19',  '16', '15', NULL),
  ('5420', 'Trahvid, viivised ja hüvitised',                         'D', 'A', '226',  '19',  '16', '15', NULL),
  ('5430', 'Muud ärikulud',                                          'D', 'A', '226',  '19',  '16', '15', NULL),
  ('55',   'Finantskulud',                                           'D', 'S', NULL,   NULL,  NULL, NULL, NULL),
  ('5500', 'Intressikulud',                                          'D', 'A', '226',  '22',  '34', '34', NULL),
  ('5510', 'Kahjum valuutakursi muutustest',                         'D', 'A', '226',  '23',  '16', '15', NULL),
  ('56',   'Tulumaks',                                               'D', 'S', NULL,   NULL,  NULL, NULL, NULL),
  ('5600', 'Tulumaks',                                               'D', 'A', '226',  '3',   '14', '14', NULL);

-- VAT rates in use: input VAT is an asset, VAT on sales a liability; both are
-- settled monthly into "Tasumisele kuuluv käibemaks".
insert into TAX (TAXID, NAME, RATE, ACCOUNTIN, ACCOUNTOUT) values
  ('24', 'Käibemaks 24%',   24, '1300', '2300'),
  ('13', 'Käibemaks 13%',   13, '1300', '2300'),
  ('9',  'Käibemaks 9%',     9, '1300', '2300'),
  ('0',  'Käibemaks 0%',     0, '1300', '2300'),
  ('MV', 'Maksuvaba käive',  0, '1300', '2300');

insert into ORGANISATION (ID, NAME, REGNO, VAT, VATNO, PAYTERM, COUNTRY, COUNTRYCODE, ZIP, REGION, CITY, ADDRESS, EMAIL, PHONE, FAX, MONEY) values
  (1, 'Näidis OÜ', '12345678', '1', 'EE123456789', '14', 'Eesti', 'EE', '10111', 'Harjumaa', 'Tallinn', 'Näidise tn 1', NULL, NULL, NULL, 'EUR');

insert into BANKACCOUNTS (NAME, ACCOUNTNO, BANK, ACCOUNT) values
  ('Arvelduskonto', 'EE382200221020145685', 'HABAEE2X', '1010');

insert into DEPARTMENT (DEPARTMENTID, NAME) values
  ('YLD',  'Üldosakond'),
  ('MYYK', 'Müügiosakond');

insert into PROJECT (PROJECTID, NAME) values
  ('P001', 'Näidisprojekt');

insert into CLIENT (CLIENTID, NAME, REGNO, ACCOUNTNO, BANK, VATNO, PAYTERM, COUNTRY, COUNTRYCODE, ZIP, REGION, CITY, ADDRESS) values
  ('OSTJA',   'Ostja AS',   '10000001', 'EE181010220034567011', 'EEUHEE2X', 'EE100000001', '14', 'Eesti', 'EE', '50090', 'Tartumaa', 'Tartu',   'Turu 1'),
  ('TARNIJA', 'Tarnija OÜ', '10000002', 'EE057700771000123458', 'LHVBEE22', 'EE100000002', '7',  'Eesti', 'EE', '10115', 'Harjumaa', 'Tallinn', 'Sadama 2');

insert into ITEMS (ITEMID, NAME, ITEMTYPE, TAXID, PRICE, ACCOUNT, CACCOUNT, SACCOUNT) values
  ('KAUP',   'Näidiskaup',          'G', '24', 10, '4000', '5000', '1430'),
  ('RAAMAT', 'Raamat',              'G', '9',  20, '4000', '5000', '1430'),
  ('TEENUS', 'Konsultatsioonitund', 'S', '24', 50, '4010', NULL,   NULL);

insert into FIXASSETSTYPE (ITEMTYPE, NAME, RATE, ACCOUNT, DACCOUNT, CACCOUNT) values
  ('ARVUTI',   'Arvutid ja arvutustehnika', 33.33, '1730', '1731', '5300'),
  ('SEADE',    'Masinad ja seadmed',        20,    '1720', '1721', '5300'),
  ('INVENTAR', 'Inventar ja sisseseade',    20,    '1730', '1731', '5300');

-- Entry numbering starts at 1, a number given to each document on saving.
insert into SETTINGS (ID, ENTRYNO, AUTOADDNO, AUTONOSTART) values (1, 1, '1', 1);
