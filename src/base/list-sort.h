// A stable merge sort of a singly linked list, through its `next` field
// (a plain pointer or a record link). Bottom-up, so that nothing recurses and
// no work area grows with the list; a list of n records costs n log n
// comparisons, however they were ordered.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plume {

// `less(a, b)`: whether `a` goes strictly before `b`; records that are not
// ordered either way keep the order they had.
template <class T, class Less>
T* SortList(T* list, Less less) {
    if (!list) return nullptr;
    for (size_t run = 1;; run *= 2) {
        T* p = list;
        T* head = nullptr;
        T* tail = nullptr;
        size_t merges = 0;
        while (p) {
            ++merges;
            T* q = p;
            size_t psize = 0;
            for (size_t i = 0; i < run && q; ++i) {
                ++psize;
                q = q->next;
            }
            size_t qsize = run;
            while (psize > 0 || (qsize > 0 && q)) {
                T* e;
                // The left run wins ties: the sort is stable.
                if (psize == 0 || (qsize > 0 && q && less(q, p))) {
                    e = q;
                    q = q->next;
                    --qsize;
                } else {
                    e = p;
                    p = p->next;
                    --psize;
                }
                if (tail) tail->next = e;
                else head = e;
                tail = e;
            }
            p = q;
        }
        tail->next = nullptr;
        list = head;
        if (merges <= 1 || run > SIZE_MAX / 2) return list;
    }
}

}  // namespace plume
