// An intrusive doubly linked list: each element is itself the node that links it, so an
// element knows its neighbours and can take itself out of its list when it is destroyed.
#pragma once

template <typename T>
class Node {
 public:
  Node() = default;
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  // Destroying a linked node takes it out of its list, so deleting an element directly
  // leaves its former neighbours linked to each other.
  virtual ~Node() { Unlink(); }

  // Both links are set only between the sentinels of a list; a sentinel lacks one of them.
  bool IsLinked() const { return next != nullptr && prev != nullptr; }

  void Unlink() {
    if (!IsLinked()) return;
    prev->next = next;
    next->prev = prev;
    next = nullptr;
    prev = nullptr;
  }

  Node* next = nullptr;
  Node* prev = nullptr;
};

// The list owns its elements (T derives from Node<T>) and destroys them, first to last, when
// it is cleared or destroyed. With noDelete set it only unlinks them and leaves them alive.
template <typename T>
class List {
 public:
  List() {
    head.next = &tail;
    tail.prev = &head;
  }
  List(const List&) = delete;
  List& operator=(const List&) = delete;
  ~List() { Clear(); }

  // Each walk step returns null past either end.
  static T* Next(T* element) { return Element(element->next); }
  static T* Prev(T* element) { return Element(element->prev); }
  T* First() const { return Element(head.next); }
  T* Last() const { return Element(tail.prev); }

  // Links node (not linked yet) right after `after`, an element of this list; a null
  // `after` makes node the first element. The list then owns node.
  void Insert(T* node, T* after) {
    Node<T>* before = after != nullptr ? static_cast<Node<T>*>(after) : &head;
    node->prev = before;
    node->next = before->next;
    before->next->prev = node;
    before->next = node;
  }

  // Unlinks the first element and hands it to the caller, who then owns it (unless
  // noDelete is set: then it belongs to whoever lent it). Null when the list is empty.
  T* PopFirst() {
    T* first = First();
    if (first != nullptr) first->Unlink();
    return first;
  }

  void Clear() {
    while (T* first = PopFirst()) {
      if (!noDelete) delete first;
    }
  }

  Node<T> head;
  Node<T> tail;
  bool noDelete = false;

 private:
  // A node counts as an element only when it is linked on both sides: that is what stops
  // every walk at either sentinel (the head has no prev, the tail no next).
  static T* Element(Node<T>* node) {
    return node != nullptr && node->IsLinked() ? static_cast<T*>(node) : nullptr;
  }
};
