# Sourced by the benchmark scripts: asks the same searches of two running
# servers and compares the replies byte for byte.
# compare_searches PORT_A TOKEN_A PORT_B TOKEN_B prints each search that
# differs, then "searches compared: N the same, M different".

post() {  # post PORT TOKEN PATH BODY
  curl -s -X POST -b "KTSESSION=$2" --data-binary "$4" "http://127.0.0.1:$1$3"
}

compare_searches() {
  same=0 differ=0
  for name in COMMON RARE NAME1 NAME2 NAME17 NAME345 NAME9999 NOSUCHNAME; do
    for years in "minyear='0' maxyear='10000'" "minyear='1700' maxyear='1750'" "minyear='1750' maxyear='1750'" \
                 "minyear='1600' maxyear='1609'" "minyear='1890' maxyear='2030'" "minyear='0' maxyear='1650'" \
                 "minyear='1801' maxyear='10000'"; do
      for page in 1 2 7; do
        for search in "/worldsearch/searchgenealogists.asp|<getrows page='$page'><params lastname=\"$name\" $years/></getrows>" \
                      "/worldsearch/searchindividuals.asp|<getrows page='$page'><params lastname=\"$name\" accountid='3' $years/></getrows>" \
                      "/advancedsearch/searchlocations.asp|<getrows page='$page'><params lastname=\"$name\" firstname='' location='' nbindividuals='0' $years/></getrows>" \
                      "/advancedsearch/searchlocations.asp|<getrows page='$page'><params lastname=\"$name\" firstname='' location='r' nbindividuals='2' $years/></getrows>" \
                      "/advancedsearch/searchlocations.asp|<getrows page='$page'><params lastname=\"$name\" firstname='an' location='r' nbindividuals='2' $years/></getrows>" \
                      "/advancedsearch/searchindividuals.asp|<getrows page='$page'><params lastname=\"$name\" firstname='JEAN' location='PARIS' $years/></getrows>"; do
          path=${search%%|*} body=${search#*|}
          if [ "$(post "$1" "$2" "$path" "$body")" = "$(post "$3" "$4" "$path" "$body")" ]; then
            same=$((same + 1))
          else
            differ=$((differ + 1))
            echo "differs: $path $body"
          fi
        done
      done
    done
  done
  echo "searches compared: $same the same, $differ different"
}
